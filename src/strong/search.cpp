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
#include "strong/accumulator.h"
#include "position/crowding.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "strong/evaluate.h"
#include "strong/histories.h"
#include "strong/move_picker.h"
#include "strong/ordering_memory.h"
#include "strong/pruning.h"
#include "strong/search_params.h"
#include "strong/root_search.h"
#include "strong/see.h"
#include "strong/table.h"
#include "strong/thread_pool.h"

namespace tarvok::strong {

thread_local constinit std::array<std::array<Move, MaxPly + 1>, MaxPly + 1> PrincipalLine{};
thread_local constinit std::array<int, MaxPly + 1> PrincipalLength{};
thread_local constinit SearchControl Control{};
std::atomic<bool> HelpersStop{false};
long long NodeLimit = 0;

namespace {

// Reductions grow with the logarithms of the depth and of the move's place in the list.
struct ReductionTable {
  std::array<std::array<int, 64>, 64> plies{};
  ReductionTable() { fill(); }
  void fill() {
    for (int d = 1; d < 64; ++d)
      for (int m = 1; m < 64; ++m) plies[d][m] = static_cast<int>(params::ReductionBase + std::log(d) * std::log(m) / params::ReductionDivisor);
  }
};
ReductionTable Reductions;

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
  if (NodeLimit > 0 && Control.nodes >= NodeLimit && Control.root_depth > 1) Control.stopped = true;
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
      // The root move it is on too, which a long first move would otherwise never show.
      if (search_progress.current.type != 0)
        report_current_move(search_progress.depth, search_progress.current, search_progress.moves_searched + 1);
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

// A side in check without a legal move is mated, even on the move that
// reaches the fifty-move limit: the mate ends the game first.
bool mated_here(int side, bool in_check) {
  if (!in_check) return false;
  MoveList list;
  list.last = -1;
  generate_moves_unsorted(side, list, GeneratorContext{PieceList[side][0], true, 0, -1});
  return list.last < 0;
}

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

// How far below the horizon quiescence on a crowded board tries every
// capture; below that only recaptures on the square of the last one.
constexpr int CrowdedQuiescencePlies = 2;

// The static score of the nodes on the current line, by ply; NoEval in check.
constexpr int NoEval = -Infinity - 1;
thread_local constinit std::array<int, MaxPly + 2> StaticEvals{};

// The move left out at each ply by a singular-extension search, NoPackedMove when none.
thread_local constinit std::array<PackedMove, MaxPly + 2> Excluded{};

// Improving: the static score is above the one of two plies earlier, the side's
// previous turn. An improving node is pruned less, because its moves more often hold.
bool is_improving(int ply, int static_eval) {
  if (static_eval == NoEval) return false;
  if (ply >= 2 && StaticEvals[ply - 2] != NoEval) return static_eval > StaticEvals[ply - 2];
  if (ply >= 4 && StaticEvals[ply - 4] != NoEval) return static_eval > StaticEvals[ply - 4];
  return true;
}

// Room in the history for the moves below a node.
bool history_full() { return GameState.ply >= HistorySize - 2; }

}  // namespace

void refill_reductions() { Reductions.fill(); }

int late_move_reduction(int depth, int move_number) {
  return Reductions.plies[depth < 63 ? depth : 63][move_number < 63 ? move_number : 63];
}

void start_search(bool limited, Millis stop_at) {
  Control = SearchControl{};
  Control.limited = limited;
  Control.stop_at = stop_at;
  Control.crowded = board_crowded();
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
  clear_histories();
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

int quiescence(int side, int alpha, int beta, int ply, bool in_check, int recapture_square) {
  PrincipalLength[ply] = ply;
  if (ply > Control.seldepth) Control.seldepth = ply;
  count_node();
  if (Control.stopped) return 0;
  if (ply >= MaxPly || history_full()) return in_check ? 0 : evaluate(side);

  // The table cuts quiescence nodes too: captures sequences transpose often.
  const bool pv_node = beta - alpha > 1;
  const std::uint64_t key = position_key(side);
  TableEntry entry;
  PackedMove table_move = NoPackedMove;
  if (probe_table(key, entry)) {
    table_move = entry.move;
    const int stored = score_from_table(entry.score, ply);
    if (!pv_node && (entry.bound == BoundExact || (entry.bound == BoundLower && stored >= beta) ||
                     (entry.bound == BoundUpper && stored <= alpha)))
      return stored;
  }

  // In check there is no standing pat: every evasion is searched, and none means mate.
  int stand_pat = -Infinity;
  if (!in_check) {
    stand_pat = evaluate(side);
    if (stand_pat >= beta) return stand_pat;
    if (stand_pat > alpha) alpha = stand_pat;
  }
  const int original_alpha = alpha;

  MoveList list;
  list.last = -1;
  if (in_check) {
    generate_moves_unsorted(side, list, GeneratorContext{PieceList[side][0], true, 0, -1});
    if (list.last < 0) return mated_in(ply);
  } else {
    generate_captures_unsorted(side, list);
  }
  const KillerPair no_killers{};
  MovePicker picker = in_check ? MovePicker(side, list, table_move, no_killers, ply) : MovePicker(side, list);
  int best = stand_pat;
  Move best_move{};
  bool have_best = false;
  const int opponent = OpponentOf[side];
  const bool recaptures_only = Control.crowded && ply > Control.root_depth + CrowdedQuiescencePlies;
  while (const Move* move = picker.next_move()) {
    const Move m = *move;
    // A capture that cannot lift the score to alpha even with a margin is not tried.
    if (!in_check && m.special < Mann && stand_pat + SeeValue[m.captured_type] + params::DeltaMargin <= alpha) continue;
    if (recaptures_only && !in_check && m.to != recapture_square) continue;
    const GameStateBlock saved = GameState;
    play_move(side, m);
    note_played(ply, side, &m);
    const bool gives_check = king_attacked(opponent);
    const int score = -quiescence(opponent, -beta, -alpha, ply + 1, gives_check, m.to);
    take_back_move(side, m);
    GameState = saved;
    if (Control.stopped) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        best_move = m;
        have_best = true;
        update_line(ply, m);
        if (score >= beta) break;
      }
    }
  }
  const Bound bound = best >= beta ? BoundLower : (best > original_alpha ? BoundExact : BoundUpper);
  store_table(key, 0, score_to_table(best, ply), bound, have_best ? pack_move(best_move) : NoPackedMove);
  return best;
}

int alpha_beta(int side, int depth, int alpha, int beta, int ply, bool in_check, bool null_allowed) {
  PrincipalLength[ply] = ply;
  if (drawn_by_rule()) return mated_here(side, in_check) ? mated_in(ply) : 0;
  if (depth <= 0) return quiescence(side, alpha, beta, ply, in_check);
  if (ply > Control.seldepth) Control.seldepth = ply;
  count_node();
  if (Control.stopped) return 0;
  if (ply >= MaxPly || history_full()) return evaluate(side);

  // No line from here can beat a mate already found nearer the root.
  if (mated_in(ply) > alpha) alpha = mated_in(ply);
  if (mate_in(ply + 1) < beta) beta = mate_in(ply + 1);
  if (alpha >= beta) return alpha;

  const bool pv_node = beta - alpha > 1;
  // A search that leaves out the table move (for a singular extension) neither
  // takes the table's result nor stores its own under the position's key.
  const PackedMove excluded = Excluded[ply];
  const std::uint64_t key = position_key(side);
  TableEntry entry;
  PackedMove table_move = NoPackedMove;
  int table_score = 0;
  int table_depth = -128;
  int table_bound = BoundNone;
  const bool table_hit = probe_table(key, entry);
  if (table_hit) {
    table_move = entry.move;
    table_score = score_from_table(entry.score, ply);
    table_depth = entry.depth;
    table_bound = entry.bound;
    if (!pv_node && excluded == NoPackedMove && table_depth >= depth &&
        (table_bound == BoundExact || (table_bound == BoundLower && table_score >= beta) ||
         (table_bound == BoundUpper && table_score <= alpha)))
      return table_score;
  }

  const int opponent = OpponentOf[side];
  const int static_eval = in_check ? NoEval : evaluate(side);
  StaticEvals[ply] = static_eval;
  // The table's bound, where it is tighter, is a better guess of the score than the static one.
  int eval = static_eval;
  if (!in_check && table_hit && !is_mate_score(table_score) &&
      ((table_bound == BoundLower && table_score > eval) || (table_bound == BoundUpper && table_score < eval)))
    eval = table_score;
  const bool improving = is_improving(ply, static_eval);

  if (!pv_node && !in_check && excluded == NoPackedMove) {
    if (depth <= params::ReverseFutilityDepth && eval - reverse_futility_margin(depth, improving) >= beta &&
        eval < MateBound)
      return eval;
    if (depth <= params::RazorDepth && eval + razor_margin(depth) < alpha && alpha > -MateBound) {
      const int score = quiescence(side, alpha - 1, alpha, ply, false);
      if (Control.stopped) return 0;
      if (score < alpha) return score;
    }
  }

  // Null move: if passing still holds beta, a real move will too.
  if (null_allowed && !pv_node && !in_check && excluded == NoPackedMove && depth >= 2 && static_eval >= beta &&
      !is_mate_score(beta) && has_long_range_piece(side)) {
    const int reduction = 2 + depth / 4;
    const int null_depth = depth - 1 - reduction;
    const GameStateBlock saved = GameState;
    make_null_move();
    note_played(ply, side, nullptr);
    StaticEvals[ply + 1] = NoEval;
    const int score = -alpha_beta(opponent, null_depth, -beta, -beta + 1, ply + 1, false, false);
    GameState = saved;
    if (Control.stopped) return 0;
    if (score >= beta) return is_mate_score(score) ? beta : score;
  }

  // ProbCut: a capture whose quiescence and then a much shallower search beat beta
  // by a margin would, with high probability, beat beta at the full depth too.
  const int probcut_beta = beta + params::ProbCutMargin;
  if (!pv_node && !in_check && excluded == NoPackedMove && depth >= params::ProbCutDepth && !is_mate_score(beta) &&
      !(table_move != NoPackedMove && table_depth >= depth - 3 && table_score < probcut_beta)) {
    MoveList captures;
    captures.last = -1;
    generate_captures_unsorted(side, captures);
    MovePicker picker(side, captures);
    while (const Move* move = picker.next_move()) {
      const Move m = *move;
      if (static_exchange(side, m) < probcut_beta - static_eval) continue;
      const GameStateBlock saved = GameState;
      play_move(side, m);
      note_played(ply, side, &m);
      const bool gives_check = king_attacked(opponent);
      int score = -quiescence(opponent, -probcut_beta, -probcut_beta + 1, ply + 1, gives_check);
      if (score >= probcut_beta && !Control.stopped)
        score = -alpha_beta(opponent, depth - params::ProbCutReduction, -probcut_beta, -probcut_beta + 1, ply + 1,
                            gives_check, true);
      take_back_move(side, m);
      GameState = saved;
      if (Control.stopped) return 0;
      if (score >= probcut_beta) {
        store_table(key, depth - params::ProbCutReduction + 1, score_to_table(score, ply), BoundLower, pack_move(m));
        return score;
      }
    }
  }

  // Internal iterative reduction: a node without a table move was not searched
  // before, or its move was lost; a shallower search finds one sooner.
  if (table_move == NoPackedMove && depth >= params::IirDepth) --depth;

  MoveList list;
  list.last = -1;
  generate_moves_unsorted(side, list, GeneratorContext{PieceList[side][0], in_check, 0, -1});
  if (list.last < 0) return in_check ? mated_in(ply) : 0;

  MovePicker picker(side, list, table_move, Killers[ply], ply);
  const int original_alpha = alpha;
  int best = -Infinity;
  Move best_move{};
  bool have_best = false;
  int move_number = 0;
  std::array<Move, 64> quiets_tried;
  int quiet_count = 0;
  std::array<Move, 32> captures_tried;
  int capture_count = 0;
  bool skip_quiets = false;
  bool table_move_tactical = false;
  for (int i = 0; i <= list.last && table_move != NoPackedMove; ++i)
    if (same_move(table_move, list.moves[i])) table_move_tactical = is_tactical(list.moves[i]);

  while (const Move* move = picker.next_move()) {
    const Move m = *move;
    if (same_move(excluded, m)) continue;
    const bool quiet = !is_tactical(m);
    if (quiet && skip_quiets) continue;
    ++move_number;

    // Singular extension: when every other move falls well short of the table
    // move's score, the table move is searched deeper. If even without it the
    // node holds a bound above beta, several moves refute the line (multi-cut);
    // if the table move alone is not singular but beat beta, it is searched less deep.
    int extension = 0;
    if (ply > 0 && depth >= params::SingularDepth && excluded == NoPackedMove && same_move(table_move, m) &&
        table_depth >= depth - 3 && (table_bound & BoundLower) && !is_mate_score(table_score)) {
      const int singular_beta = table_score - params::SingularMargin * depth / 8;
      Excluded[ply] = table_move;
      const int score = alpha_beta(side, (depth - 1) / 2, singular_beta - 1, singular_beta, ply, in_check, false);
      Excluded[ply] = NoPackedMove;
      PrincipalLength[ply] = ply;
      if (Control.stopped) return 0;
      if (score < singular_beta) {
        extension = 1;
        if (!pv_node && score < singular_beta - params::DoubleExtensionMargin && ply < Control.root_depth) extension = 2;
      } else if (singular_beta >= beta) {
        return singular_beta;
      } else if (table_score >= beta) {
        extension = -1;
      }
    }
    const bool killer = picker.from_killer_stage();
    const int history = quiet ? quiet_score(side, m, ply) : 0;
    int reduction = 0;
    if (depth >= 3 && move_number > 3 && quiet && !in_check) {
      reduction = late_move_reduction(depth, move_number);
      // Less for the lines that matter and the moves that refuted siblings, more
      // where the side is not improving or the table move is a capture.
      if (pv_node) --reduction;
      if (killer) --reduction;
      if (!improving) ++reduction;
      if (table_move_tactical) ++reduction;
      reduction -= history / params::ReductionHistoryDivisor;
      if (reduction < 0) reduction = 0;
    }

    // Moves that are unlikely to matter at low depth, once a line that avoids mate is in hand.
    const int reduced_depth = depth - 1 - reduction;
    if (best > -MateBound && !in_check) {
      if (quiet) {
        if (depth <= params::LateMoveDepth && move_number > late_move_count(depth, improving)) {
          skip_quiets = true;
          continue;
        }
        if (reduced_depth <= params::SeeQuietDepth &&
            static_exchange(side, m) < -params::SeeQuietMargin * reduced_depth * reduced_depth)
          continue;
      } else if (depth <= params::SeeCaptureDepth && picker.from_bad_capture_stage() &&
                 static_exchange(side, m) < -params::SeeCaptureMargin * depth) {
        continue;
      }
    }

    const GameStateBlock saved = GameState;
    play_move(side, m);
    note_played(ply, side, &m);
    const bool gives_check = king_attacked(opponent);
    // A quiet move that gives no check and cannot lift the static score to alpha.
    if (quiet && !gives_check && !in_check && best > -MateBound && reduced_depth <= params::FutilityDepth &&
        static_eval + futility_margin(reduced_depth) <= alpha) {
      take_back_move(side, m);
      GameState = saved;
      continue;
    }
    // A move that gives check is searched one ply deeper.
    if (gives_check && extension < 1) extension = 1;
    const int new_depth = depth - 1 + extension;
    if (gives_check) reduction = 0;
    if (reduction > new_depth - 1) reduction = new_depth - 1;
    if (reduction < 0) reduction = 0;
    int score;
    if (move_number == 1) {
      score = -alpha_beta(opponent, new_depth, -beta, -alpha, ply + 1, gives_check, true);
    } else {
      score = -alpha_beta(opponent, new_depth - reduction, -alpha - 1, -alpha, ply + 1, gives_check, true);
      if (score > alpha && reduction > 0)
        score = -alpha_beta(opponent, new_depth, -alpha - 1, -alpha, ply + 1, gives_check, true);
      if (score > alpha && score < beta)
        score = -alpha_beta(opponent, new_depth, -beta, -alpha, ply + 1, gives_check, true);
    }
    take_back_move(side, m);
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
          // The refutation gains; the moves tried before it lose.
          const int bonus = history_bonus(depth);
          if (quiet) {
            credit_quiet_cutoff(side, ply, m, quiets_tried.data(), quiet_count, depth);
            add_killer(ply, m);
          } else {
            credit_capture(side, m, bonus);
          }
          for (int i = 0; i < capture_count; ++i) credit_capture(side, captures_tried[i], -bonus);
          break;
        }
      }
    }
    if (quiet && quiet_count < static_cast<int>(quiets_tried.size())) quiets_tried[quiet_count++] = m;
    if (!quiet && capture_count < static_cast<int>(captures_tried.size())) captures_tried[capture_count++] = m;
  }

  // Every move was pruned: the node is no better than its static score says.
  if (best == -Infinity) best = alpha;
  const Bound bound = best >= beta ? BoundLower : (best > original_alpha ? BoundExact : BoundUpper);
  if (excluded == NoPackedMove)
    store_table(key, depth, score_to_table(best, ply), bound, have_best ? pack_move(best_move) : NoPackedMove);
  return best;
}

}  // namespace tarvok::strong
