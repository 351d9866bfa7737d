#include "strong/search.h"

#include <climits>
#include <cmath>

#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "movegen/captures.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "strong/evaluate.h"
#include "strong/move_picker.h"
#include "strong/ordering_memory.h"
#include "strong/root_search.h"
#include "strong/see.h"
#include "strong/table.h"
#include "strong/thread_pool.h"

namespace tarvok::strong {

thread_local constinit std::array<std::array<Move, MaxPly + 1>, MaxPly + 1> PrincipalLine{};
thread_local constinit std::array<int, MaxPly + 1> PrincipalLength{};
thread_local constinit SearchControl Control{};
std::atomic<bool> HelpersStop{false};

namespace {

// Reductions grow with the logarithms of the depth and of the move's place in the list.
struct ReductionTable {
  std::array<std::array<int, 64>, 64> plies{};
  ReductionTable() {
    for (int d = 1; d < 64; ++d)
      for (int m = 1; m < 64; ++m) plies[d][m] = static_cast<int>(0.5 + std::log(d) * std::log(m) / 2.25);
  }
};
const ReductionTable Reductions;

// Only the main thread reads the input and the clock; a helper stops when the
// main thread says so. The turn counter that the driver prints stops at the int limit.
void count_node() {
  ++Control.nodes;
  if (!Control.main_thread) {
    if ((Control.nodes & 1023) != 0) return;
    Control.published_nodes->store(Control.nodes, std::memory_order_relaxed);
    if (HelpersStop.load(std::memory_order_relaxed)) Control.stopped = true;
    return;
  }
  if (node_count < INT_MAX) ++node_count;
  if (Control.node_limit > 0 && Control.nodes + Control.helper_nodes_seen >= Control.node_limit) Control.stopped = true;
  if ((Control.nodes & 2047) != 0) return;
  if (Control.node_limit > 0) Control.helper_nodes_seen = SearchThreads.helper_nodes();
  if (search_must_stop()) Control.stopped = true;
  if (Control.pondering && !search_pondering) end_pondering();
  if (uci_mode) {
    const Millis now = now_ms();
    if (now >= Control.next_report_ms) {
      Control.next_report_ms = now + ProgressInterval;
      report_progress(Control.root_depth, Control.seldepth, now - Control.start_ms,
                      Control.nodes + SearchThreads.helper_nodes(), table_fill_permille());
    }
  }
  const bool soft_limit = Control.limited && !(Control.keep_first_iteration && Control.root_depth <= 1);
  if (soft_limit && now_ms() >= Control.stop_at) Control.stopped = true;
}

// Null-move pruning is unsound in zugzwang, which is common when a side has only King, Manns and pawns.
bool has_long_range_piece(int side) {
  for (int square : PieceList[side]) {
    if (square < 0) continue;
    const int type = Board[square].type;
    if (type == Bishop || type == Rook || type == Queen) return true;
  }
  return false;
}

bool king_attacked(int side) { return square_attacked(side, PieceList[side][0]) != 0; }

// Passing the move: the other side moves in the same position. Repetitions are
// not looked for across it.
void make_null_move() {
  const PositionKey key = KeyHistory[GameState.ply] ^ state_key(GameState);
  ++GameState.ply;
  GameState.ep_square = -1;
  GameState.last_irreversible = GameState.ply;
  StateHistory[GameState.ply] = GameState;
  KeyHistory[GameState.ply] = key ^ state_key(GameState);
}

// Room in the history for the moves below a node.
bool history_full() { return GameState.ply >= HistorySize - 2; }

}  // namespace

int late_move_reduction(int depth, int move_number) {
  return Reductions.plies[depth < 63 ? depth : 63][move_number < 63 ? move_number : 63];
}

void start_search(bool limited, Millis stop_at) {
  Control = SearchControl{};
  Control.limited = limited;
  Control.stop_at = stop_at;
  Control.node_limit = interface_clock.node_limit;
  age_table();
  start_ordering_memory();
}

void start_helper_search(std::atomic<long long>* published) {
  Control = SearchControl{};
  Control.main_thread = false;
  Control.published_nodes = published;
  start_ordering_memory();
}

void clear_strong_tables() {
  clear_table(SearchThreads.threads());
  clear_ordering_memory();
}

bool drawn_by_rule() {
  const int ply = GameState.ply;
  if (ply - GameState.last_irreversible >= 100) return true;
  if (ply >= HistorySize) return false;
  // Positions two, four, ... plies back have the same side to move.
  const PositionKey key = KeyHistory[ply];
  for (int p = ply - 2; p >= GameState.last_irreversible && p >= 0; p -= 2) {
    if (KeyHistory[p] == key) return true;
  }
  return false;
}

void update_line(int ply, const Move& m) {
  PrincipalLine[ply][ply] = m;
  const int below = PrincipalLength[ply + 1];
  for (int i = ply + 1; i < below; ++i) PrincipalLine[ply][i] = PrincipalLine[ply + 1][i];
  PrincipalLength[ply] = below > ply + 1 ? below : ply + 1;
}

int quiescence(int side, int alpha, int beta, int ply) {
  PrincipalLength[ply] = ply;
  if (ply > Control.seldepth) Control.seldepth = ply;
  count_node();
  if (Control.stopped) return 0;
  const int stand_pat = evaluate(side);
  if (ply >= MaxPly || history_full()) return stand_pat;
  if (stand_pat >= beta) return stand_pat;
  if (stand_pat > alpha) alpha = stand_pat;

  MoveList list;
  list.last = -1;
  generate_captures_unsorted(side, list);
  MovePicker picker(side, list);
  int best = stand_pat;
  const int opponent = OpponentOf[side];
  while (const Move* move = picker.next_move()) {
    const Move m = *move;
    // A capture that cannot lift the score to alpha even with a margin is not tried.
    if (m.special < Mann && stand_pat + SeeValue[m.captured_type] + 200 <= alpha) continue;
    const GameStateBlock saved = GameState;
    make_move(side, m);
    const int score = -quiescence(opponent, -beta, -alpha, ply + 1);
    unmake_move(side, m);
    GameState = saved;
    if (Control.stopped) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        update_line(ply, m);
        if (score >= beta) break;
      }
    }
  }
  return best;
}

int alpha_beta(int side, int depth, int alpha, int beta, int ply, bool in_check, bool null_allowed) {
  PrincipalLength[ply] = ply;
  if (drawn_by_rule()) return 0;
  if (depth <= 0) return quiescence(side, alpha, beta, ply);
  if (ply > Control.seldepth) Control.seldepth = ply;
  count_node();
  if (Control.stopped) return 0;
  if (ply >= MaxPly || history_full()) return evaluate(side);

  // No line from here can beat a mate already found nearer the root.
  if (mated_in(ply) > alpha) alpha = mated_in(ply);
  if (mate_in(ply + 1) < beta) beta = mate_in(ply + 1);
  if (alpha >= beta) return alpha;

  const bool pv_node = beta - alpha > 1;
  const std::uint64_t key = position_key(side);
  TableEntry entry;
  PackedMove table_move = NoPackedMove;
  if (probe_table(key, entry)) {
    table_move = entry.move;
    const int stored = score_from_table(entry.score, ply);
    if (!pv_node && entry.depth >= depth &&
        (entry.bound == BoundExact || (entry.bound == BoundLower && stored >= beta) ||
         (entry.bound == BoundUpper && stored <= alpha)))
      return stored;
  }

  const int opponent = OpponentOf[side];
  const int static_eval = in_check ? -Infinity : evaluate(side);

  // Null move: if passing still holds beta, a real move will too.
  if (null_allowed && !pv_node && !in_check && depth >= 2 && static_eval >= beta && !is_mate_score(beta) &&
      has_long_range_piece(side)) {
    const int reduction = 2 + depth / 4;
    const int null_depth = depth - 1 - reduction;
    const GameStateBlock saved = GameState;
    make_null_move();
    const int score = -alpha_beta(opponent, null_depth, -beta, -beta + 1, ply + 1, false, false);
    GameState = saved;
    if (Control.stopped) return 0;
    if (score >= beta) return is_mate_score(score) ? beta : score;
  }

  MoveList list;
  list.last = -1;
  generate_moves_unsorted(side, list, GeneratorContext{PieceList[side][0], in_check, 0, -1});
  if (list.last < 0) return in_check ? mated_in(ply) : 0;

  MovePicker picker(side, list, table_move, Killers[ply]);
  const int original_alpha = alpha;
  int best = -Infinity;
  Move best_move{};
  bool have_best = false;
  int move_number = 0;
  std::array<Move, 64> quiets_tried;
  int quiet_count = 0;

  while (const Move* move = picker.next_move()) {
    const Move m = *move;
    ++move_number;
    const bool quiet = !is_tactical(m);
    const bool killer = picker.from_killer_stage();
    const GameStateBlock saved = GameState;
    make_move(side, m);
    const bool gives_check = king_attacked(opponent);
    // A move that gives check is searched one ply deeper.
    const int new_depth = depth - 1 + (gives_check ? 1 : 0);
    int score;
    if (move_number == 1) {
      score = -alpha_beta(opponent, new_depth, -beta, -alpha, ply + 1, gives_check, true);
    } else {
      int reduction = 0;
      if (depth >= 3 && move_number > 3 && quiet && !killer && !in_check && !gives_check) {
        reduction = late_move_reduction(depth, move_number);
        if (pv_node) --reduction;
        if (reduction < 0) reduction = 0;
        if (reduction > new_depth - 1) reduction = new_depth - 1;
      }
      score = -alpha_beta(opponent, new_depth - reduction, -alpha - 1, -alpha, ply + 1, gives_check, true);
      if (score > alpha && reduction > 0)
        score = -alpha_beta(opponent, new_depth, -alpha - 1, -alpha, ply + 1, gives_check, true);
      if (score > alpha && score < beta)
        score = -alpha_beta(opponent, new_depth, -beta, -alpha, ply + 1, gives_check, true);
    }
    unmake_move(side, m);
    GameState = saved;
    if (Control.stopped) return 0;

    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        best_move = m;
        have_best = true;
        update_line(ply, m);
        if (score >= beta) {
          if (quiet) {
            const int bonus = depth * depth > 1200 ? 1200 : depth * depth;
            credit_quiet(side, m, bonus);
            for (int i = 0; i < quiet_count; ++i) credit_quiet(side, quiets_tried[i], -bonus);
            add_killer(ply, m);
          }
          break;
        }
      }
    }
    if (quiet && quiet_count < static_cast<int>(quiets_tried.size())) quiets_tried[quiet_count++] = m;
  }

  const Bound bound = best >= beta ? BoundLower : (best > original_alpha ? BoundExact : BoundUpper);
  store_table(key, depth, score_to_table(best, ply), bound, have_best ? pack_move(best_move) : NoPackedMove);
  return best;
}

}  // namespace tarvok::strong
