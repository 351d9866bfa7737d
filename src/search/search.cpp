#include "search/search.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "control/search_limits.h"
#include "control/settings.h"
#include "eval/evaluate.h"
#include "eval/piece_square.h"
#include "movegen/captures.h"
#include "movegen/generate.h"
#include "movegen/history.h"
#include "movegen/legality.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/new_game.h"
#include "position/position.h"
#include "search/transposition.h"

namespace tarvok {

bool crowded_board = false;

void extend_line(PvLine& line, const PvLine& from, const Move& move) {
  int count = from.count;
  if (count >= PvCapacity) {
    for (int i = 1; i < PvCapacity; ++i) line.moves[i] = from.moves[i + 1];
    count = PvCapacity - 1;
  } else if (&line != &from) {
    for (int i = 1; i <= count; ++i) line.moves[i] = from.moves[i];
  }
  line.count = count + 1;
  line.moves[line.count] = move;
}

namespace {
// The turn counters stop at the int limit instead of overflowing.
inline void count_up(int& counter) {
  if (counter < INT_MAX) ++counter;
}

// Nodes between two calls of the stop test.
constexpr int StopTestInterval = 4096;

// On a board more crowded than any game makes, quiescence stands pat this far
// below the horizon.
constexpr int CrowdedQuiescencePlies = 3;
int nodes_until_stop_test = StopTestInterval;

// The last played turn took at least the budget: the quiescence search then
// stands pat without looking at captures.
inline bool last_turn_took_budget() {
  if (stand_pat_reading == StandPatReading::WholeSeconds) return turn_seconds >= time_budget / 1000;
  return turn_ms >= time_budget;
}
}  // namespace

namespace {

// HashA after the move, as make_move will compute it; used only to fetch the
// move's table entry into the cache ahead of time.
inline int predicted_hash_a(int c, const Move& m) {
  const int block = m.type + BlockOffset[c];
  int key = GameState.HashA + HashRandomA[block][m.to] + HashRandomA[0][m.from] - HashRandomA[block][m.from];
  key -= m.captured_type > 0 ? HashRandomA[m.captured_type + BlockOffset[OpponentOf[c]]][m.to] : HashRandomA[0][m.to];
  if (m.type == Pawn && m.special > 0)
    key += HashRandomA[m.special + BlockOffset[c]][m.to] - HashRandomA[Pawn + BlockOffset[c]][m.to];
  while (key < 0) key += HashModulus;
  return key % HashModulus;
}

inline void prefetch_entry(int c, const Move& m) { __builtin_prefetch(&TranspositionTable[predicted_hash_a(c, m)]); }

// Brings the largest key of keys[start..count) to keys[start]. Taking the
// moves in this order is the sorted order of the generators.
inline void select_next(std::uint64_t* keys, int start, int count) {
  int best = start;
  std::uint64_t best_key = keys[start];
  for (int i = start + 1; i < count; ++i) {
    const std::uint64_t key = keys[i];
    const bool larger = key > best_key;
    best = larger ? i : best;
    best_key = larger ? key : best_key;
  }
  keys[best] = keys[start];
  keys[start] = best_key;
}

}  // namespace

void credit_history(const Move& move, int increment) {
  int& entry = HistoryTable[square64(move.to)][square64(move.from)];
  entry = entry > INT_MAX - increment ? INT_MAX : entry + increment;
}

int search(int mover, int depth, int alpha, int beta, PvLine& line) {
  if (--nodes_until_stop_test <= 0) {
    nodes_until_stop_test = StopTestInterval;
    if (search_must_stop()) search_stopped = true;
  }
  if (search_stopped) return 0;  // the caller discards it
  const int s = OpponentOf[mover];
  PvLine scratch;
  scratch.count = 0;
  if (alpha >= beta) std::abort();
  const int inc = depth > 0 ? (depth >= 30 ? 1 << 30 : 1 << depth) : 1;

  bool in_check = false;
  if (depth >= 0 && square_attacked(s, PieceList[s][0])) {
    in_check = true;
    ++depth;
  }

  MoveList list;
  list.last = -1;
  int best;
  if (depth <= 0 || GameState.ply >= HistorySize - 1) {
    // Quiescence; also every node at the end of the history, which has no room for children.
    count_up(node_count);
    const int e = evaluate(s);
    line.count = 0;
    if (e > alpha) {
      alpha = e;
      if (e >= beta) return e;
      if (last_turn_took_budget()) return e;
    }
    if (GameState.ply >= HistorySize - 1) return e;
    if (crowded_board && depth < -CrowdedQuiescencePlies) return e;
    // Below depth 0 the check test was skipped; the generator makes it when it needs it.
    if (depth >= 0) generate_captures_unsorted(s, list, GeneratorContext{PieceList[s][0], in_check, 0, -1});
    else generate_captures_unsorted(s, list);
    if (list.last < 0) return e;
    best = e;
  } else {
    generate_moves_unsorted(s, list, GeneratorContext{PieceList[s][0], in_check, 0, -1});
    if (list.last < 0) {
      line.count = 0;
      return in_check ? -10000 : 0;
    }
    best = -10000;
  }

  // The moves in the generators' sorted order, each chosen as it is needed:
  // a cutoff makes sorting the rest unnecessary.
  const int count = list.last + 1;
  std::uint64_t keys[MAX_MOVES];
  for (int i = 0; i < count; ++i) keys[i] = move_sort_key(list.moves[i], i);
  select_next(keys, 0, count);
  prefetch_entry(s, list.moves[move_index_of_key(keys[0])]);
  for (int i = 0; i < count; ++i) {
    const Move& m = list.moves[move_index_of_key(keys[i])];
    if (i + 1 < count) {
      select_next(keys, i + 1, count);
      prefetch_entry(s, list.moves[move_index_of_key(keys[i + 1])]);
    }
    int move_beta = beta;
    const GameStateBlock saved = GameState;
    make_move(s, m);
    int score = 0;
    if (repetition_count() > 2) {
      score = 0;
    } else if (GameState.ply - GameState.last_irreversible > 99) {
      score = 0;
    } else {
      bool search_move;
      const TranspositionEntry* entry = tt_probe(s, depth);
      if (entry) {
        count_up(tt_hits);
        scratch.count = 0;
        if (entry->bound == BoundLower && entry->score > alpha) alpha = entry->score;
        if (entry->bound == BoundUpper && entry->score < beta) move_beta = entry->score;
        if (alpha >= move_beta || entry->bound == BoundExact) {
          score = entry->score;
          search_move = false;
        } else {
          search_move = true;
        }
      } else {
        search_move = alpha < beta;
        score = 0;
      }
      if (search_move) {
        score = -search(s, depth - 1, -move_beta, -alpha, scratch);
        if (search_stopped) {
          unmake_move(s, m);
          GameState = saved;
          return best;
        }
        tt_store(s, depth, score, alpha, beta);
        count_up(tt_adds);
      }
    }
    unmake_move(s, m);
    GameState = saved;

    if (score > best) {
      extend_line(line, scratch, m);
      best = score;
      credit_history(m, inc);
    }
    if (best > alpha) {
      alpha = best;
      if (alpha >= beta) {
        credit_history(m, inc);
        return best;
      }
    }
  }
  return best;
}

}  // namespace tarvok
