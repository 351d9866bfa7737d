#include "search/search.h"

#include <climits>
#include <cstdlib>

#include "driver/settings.h"
#include "eval/evaluate.h"
#include "eval/piece_square.h"
#include "movegen/captures.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"
#include "search/transposition.h"

namespace tarvok {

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
}  // namespace

void credit_history(const Move& move, int increment) {
  int& entry = HistoryTable[square64(move.to)][square64(move.from)];
  entry = entry > INT_MAX - increment ? INT_MAX : entry + increment;
}

int search(int mover, int depth, int alpha, int beta, PvLine& line) {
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
      if (turn_seconds >= time_budget) return e;
    }
    if (GameState.ply >= HistorySize - 1) return e;
    generate_captures(s, list);
    if (list.last < 0) return e;
    best = e;
  } else {
    generate_moves(s, list);
    if (list.last < 0) {
      line.count = 0;
      return in_check ? -10000 : 0;
    }
    best = -10000;
  }

  for (int i = 0; i <= list.last; ++i) {
    const Move& m = list.moves[i];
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
