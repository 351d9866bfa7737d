#include "strong/root_search.h"

#include <algorithm>
#include <span>
#include <vector>

#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "strong/accumulator.h"
#include "strong/histories.h"
#include "strong/score.h"
#include "strong/search.h"
#include "strong/search_params.h"
#include "strong/strength.h"
#include "strong/table.h"
#include "strong/thinking.h"
#include "strong/thread_pool.h"
#include "strong/time_manager.h"

namespace tarvok {

strong::SearchSummary strong::LastSearch;

namespace {

using namespace strong;

// The deepest iteration; quiescence and extensions need the plies above it.
constexpr int MaxIterationDepth = 64;

// A root move with what its last search found: a score above the window of its
// pass with the line from it, or -Infinity when it scored no better than the
// moves before it.
struct RootMove {
  Move move{};
  int score = -Infinity;
  int seldepth = 0;
  std::vector<Move> line;
};
using RootMoves = std::vector<RootMove>;

// The main thread's time plan; a ponder hit makes a new one.
TimePlan Plan;
Millis PlanStart = 0;

// Puts the move at `index` first, keeping the order of the others.
void move_to_front(RootMoves& root, int index) {
  std::rotate(root.begin(), root.begin() + index, root.begin() + index + 1);
}

int find_move(const RootMoves& root, const Move& m) {
  for (int i = 0; i < static_cast<int>(root.size()); ++i) {
    const Move& r = root[static_cast<std::size_t>(i)].move;
    if (r.from == m.from && r.to == m.to && r.special == m.special) return i;
  }
  return -1;
}

struct RootResult {
  int score = -Infinity;
  bool improved = false;  // a move scored above alpha; best is that move
  Move best{};
  long long best_nodes = 0;  // the nodes spent below the best move
};

long long total_nodes() { return Control.nodes + SearchThreads.helper_nodes(); }

ThinkingLine thinking_of(const RootMove& rm, int depth, int multipv, ScoreBound bound) {
  ThinkingLine t;
  t.depth = depth;
  t.seldepth = rm.seldepth;
  t.multipv = multipv;
  t.score = shown_score(rm.score);
  t.bound = bound;
  t.elapsed_ms = now_ms() - Control.start_ms;
  t.nodes = total_nodes();
  t.hashfull = table_fill_permille();
  t.line = std::span<const Move>(rm.line.data(), rm.line.size());
  return t;
}

// One pass over the root moves from `first` on at `depth` in the window
// (alpha, beta): the first of them with the whole window, each later one with
// a null window first and again with the whole window when it beats the best.
// Stops at the first move that reaches beta. The moves before `first` are the
// better lines of this iteration (MultiPV).
RootResult search_root(int side, RootMoves& root, int depth, int first, int alpha, int beta) {
  RootResult result;
  PrincipalLength[0] = 0;
  const int opponent = OpponentOf[side];
  const bool main = Control.main_thread;
  if (main) {
    search_progress.depth = depth;
    search_progress.moves_searched = first;
  }
  for (int i = first; i < static_cast<int>(root.size()); ++i) {
    RootMove& rm = root[static_cast<std::size_t>(i)];
    const Move m = rm.move;
    const bool late = main && uci_mode && now_ms() - Control.start_ms >= ProgressInterval;
    if (main) search_progress.current = m;
    if (late) report_current_move(depth, m, i + 1);
    const long long nodes_before = Control.nodes;
    const GameStateBlock saved = GameState;
    play_move(side, m);
    note_played(0, side, &m);
    const bool gives_check = square_attacked(opponent, PieceList[opponent][0]) != 0;
    const int new_depth = depth - 1 + (gives_check ? 1 : 0);
    int score;
    if (i == first) {
      score = -alpha_beta(opponent, new_depth, -beta, -alpha, 1, gives_check, true);
    } else {
      score = -alpha_beta(opponent, new_depth, -alpha - 1, -alpha, 1, gives_check, true);
      if (score > alpha && score < beta && !Control.stopped)
        score = -alpha_beta(opponent, new_depth, -beta, -alpha, 1, gives_check, true);
    }
    take_back_move(side, m);
    GameState = saved;
    if (Control.stopped) break;
    if (main) search_progress.moves_searched = i + 1;
    if (score > result.score) {
      result.score = score;
      if (score > alpha) {
        alpha = score;
        result.best = m;
        result.best_nodes = Control.nodes - nodes_before;
        result.improved = true;
        update_line(0, m);
        rm.score = score;
        rm.seldepth = Control.seldepth;
        rm.line.assign(PrincipalLine[0].begin(), PrincipalLine[0].begin() + PrincipalLength[0]);
        // xboard opens its analysis window with a placeholder row ("0 #")
        // that it clears only on a second line of depth 1: the first root
        // move's line is that one, before the iteration's own.
        if (i == 0 && depth == 1 && analysis_mode && xboard_mode && show_stats)
          print_thinking_line(1, score, now_ms() - search_progress.start_ms, Control.nodes, PrincipalLine[0].data(),
                              PrincipalLength[0]);
        if (score >= beta) break;
        // A new best move late in a long iteration: the iteration's score is at least this.
        if (late && first == 0 && i > 0) {
          report_full_thinking(thinking_of(rm, depth, 1, ScoreBound::Lower));
          Control.next_report_ms = now_ms() + ProgressInterval;
        }
        continue;
      }
    }
    rm.score = -Infinity;
  }
  return result;
}

// One iteration at `depth`: a window around the last iteration's score, widened
// on the failing side until the score falls inside it. `best_move` follows the
// moves that beat the window from above.
RootResult search_iteration(int side, RootMoves& root, int depth, int previous_score, Move& best_move) {
  int delta = params::AspirationDelta;
  int alpha = -Infinity;
  int beta = Infinity;
  if (depth >= params::AspirationDepth && !is_mate_score(previous_score)) {
    alpha = std::max(previous_score - delta, -Infinity);
    beta = std::min(previous_score + delta, static_cast<int>(Infinity));
  }
  for (;;) {
    const RootResult result = search_root(side, root, depth, 0, alpha, beta);
    if (Control.stopped) return result;
    if (result.score <= alpha && alpha > -Infinity) {
      beta = (alpha + beta) / 2;
      alpha = std::max(result.score - delta, -Infinity);
    } else if (result.score >= beta && beta < Infinity) {
      best_move = result.best;
      const int index = find_move(root, best_move);
      if (index > 0) move_to_front(root, index);
      beta = std::min(result.score + delta, static_cast<int>(Infinity));
    } else {
      return result;
    }
    delta += delta / 2;
    if (delta > params::AspirationFullWidth) {
      alpha = -Infinity;
      beta = Infinity;
    }
  }
}

int depth_limit() {
  if (interface_clock.depth_limit > 0) return std::min(interface_clock.depth_limit, MaxIterationDepth);
  if (interface_clock.infinite) return MaxIterationDepth;
  return std::clamp(max_depth, 1, MaxIterationDepth);
}

// The root moves of `side` that the filter allows, the table's move from an earlier search first.
void generate_root(int side, RootMoves& root) {
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  filter_root_moves(list);
  root.clear();
  for (int i = 0; i <= list.last; ++i) root.push_back(RootMove{list.moves[i], -Infinity, 0, {}});
  TableEntry entry;
  if (root.empty() || !probe_table(position_key(side), entry)) return;
  for (int i = 0; i < static_cast<int>(root.size()); ++i) {
    if (same_move(entry.move, root[static_cast<std::size_t>(i)].move)) {
      move_to_front(root, i);
      break;
    }
  }
}

// The reply expected to `best`: the second move of its line, or else the
// table's move in the position after it when that move is legal there.
void find_ponder_move(int side, const RootMove& best) {
  LastSearch.has_ponder = false;
  if (best.line.size() >= 2) {
    LastSearch.ponder = best.line[1];
    LastSearch.has_ponder = true;
    return;
  }
  const int opponent = OpponentOf[side];
  const GameStateBlock saved = GameState;
  make_move(side, best.move);
  TableEntry entry;
  if (probe_table(position_key(opponent), entry)) {
    MoveList replies;
    replies.last = -1;
    generate_moves(opponent, replies);
    for (int i = 0; i <= replies.last && !LastSearch.has_ponder; ++i) {
      if (!same_move(entry.move, replies.moves[i])) continue;
      LastSearch.ponder = replies.moves[i];
      LastSearch.has_ponder = true;
    }
  }
  unmake_move(side, best.move);
  GameState = saved;
}


}  // namespace

void strong_new_game() {
  clear_strong_tables();
  SearchThreads.forget();
}

namespace strong {

int MultiPv = 1;

void end_pondering() {
  Control.pondering = false;
  Plan = plan_time();
  PlanStart = ponder_hit_ms >= 0 ? ponder_hit_ms : now_ms();
  Control.limited = Plan.limited;
  Control.stop_at = stop_time(Plan, PlanStart);
}

void helper_search(int side, int depth_limit, int index) {
  refresh_accumulator();
  RootMoves root;
  generate_root(side, root);
  if (root.empty()) return;
  Move best_move = root[0].move;
  int previous_score = 0;
  // Half of the helpers start one ply deeper, so that the threads spread over two depths.
  for (int depth = 1 + (index & 1); depth <= depth_limit; ++depth) {
    if (HelpersStop.load(std::memory_order_relaxed)) return;
    Control.root_depth = depth;
    const RootResult result = search_iteration(side, root, depth, previous_score, best_move);
    if (Control.stopped) return;
    if (result.improved) best_move = result.best;
    const int best = find_move(root, best_move);
    if (best > 0) move_to_front(root, best);
    previous_score = result.score;
  }
}

}  // namespace strong

namespace {

// The line a limited strength plays: the best of the lines of the last
// completed iteration, each credited with a random margin.
Move weakened_choice(const std::vector<std::pair<Move, int>>& lines, int margin) {
  Move chosen = lines.front().first;
  int best = -Infinity;
  for (const auto& [move, score] : lines) {
    if (score <= -Infinity) continue;
    const int credited = is_mate_score(score) ? score : score + random_credit(margin);
    if (credited > best) {
      best = credited;
      chosen = move;
    }
  }
  return chosen;
}

}  // namespace

int strong_root_search(int side) {
  const Millis start = now_ms();
  Plan = search_pondering ? TimePlan{} : plan_time();
  PlanStart = start;
  start_search(Plan.limited, stop_time(Plan, start));
  // A limited strength searches its first iteration whole, then stops at its node budget.
  const StrengthLimit strength = strength_limit();
  const long long weakened_nodes =
      Control.node_limit == 0 ? strength.nodes : std::min(Control.node_limit, strength.nodes);
  Control.pondering = search_pondering;
  Control.start_ms = start;
  Control.next_report_ms = start + ProgressInterval;
  refresh_accumulator();

  RootMoves root;
  generate_root(side, root);
  if (game_over || root.empty()) return 1;
  const int root_count = static_cast<int>(root.size());
  search_progress = SearchProgress{start, 1, root_count, 0, Move{}};

  LastSearch = SearchSummary{};
  Move best_move = root[0].move;
  const int last_depth = depth_limit();
  const int lines = std::clamp(strength.active ? std::max(MultiPv, strength.lines) : MultiPv, 1, root_count);
  std::vector<std::pair<Move, int>> completed;  // the lines of the last completed iteration
  int previous_score = 0;
  int stable_iterations = 0;
  // With only one legal move under a clock there is nothing for the helpers to do.
  const bool helpers = !(Plan.limited && root_count == 1);
  if (helpers) SearchThreads.start(side, last_depth);
  for (int depth = 1; depth <= last_depth; ++depth) {
    Control.root_depth = depth;
    Control.seldepth = 0;
    const long long nodes_before = Control.nodes;
    const Move previous_best = best_move;
    int score = -Infinity;
    long long best_nodes = 0;
    for (int pv = 0; pv < lines && !Control.stopped; ++pv) {
      // One line: an aspiration window; several: each pass with the whole window.
      const RootResult result = lines == 1 ? search_iteration(side, root, depth, previous_score, best_move)
                                           : search_root(side, root, depth, pv, -Infinity, Infinity);
      if (pv == 0) {
        score = result.score;
        best_nodes = result.best_nodes;
        if (result.improved) best_move = result.best;
        const int index = find_move(root, best_move);
        if (index > 0) move_to_front(root, index);
      }
      if (!Control.stopped && lines > 1)
        std::stable_sort(root.begin() + pv, root.end(),
                         [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    }
    if (Control.stopped) break;
    // The lines of one iteration are shown best first, even where a later pass
    // found a higher score than an earlier one.
    if (lines > 1) {
      std::stable_sort(root.begin(), root.begin() + lines,
                       [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
      best_move = root[0].move;
    }

    const long long nodes = total_nodes();
    LastSearch = {depth, score, nodes, false, {}};
    if (strength.active) {
      completed.clear();
      for (int pv = 0; pv < lines; ++pv)
        completed.emplace_back(root[static_cast<std::size_t>(pv)].move, root[static_cast<std::size_t>(pv)].score);
      Control.node_limit = weakened_nodes;
    }
    if (show_stats) {
      for (int pv = 0; pv < lines; ++pv)
        report_full_thinking(thinking_of(root[static_cast<std::size_t>(pv)], depth, pv + 1, ScoreBound::Exact));
      Control.next_report_ms = now_ms() + ProgressInterval;
    }
    if (strength.active && nodes >= weakened_nodes) break;

    // The best move's stability, its share of the iteration's nodes and a
    // falling score tell whether the move needs more time or less.
    stable_iterations = best_move == previous_best ? stable_iterations + 1 : 0;
    const long long iteration_nodes = Control.nodes - nodes_before;
    const double best_share = iteration_nodes > 0 ? static_cast<double>(best_nodes) / iteration_nodes : 1.0;
    const int score_drop = depth > 1 ? previous_score - score : 0;
    previous_score = score;

    if (Control.pondering && !search_pondering) end_pondering();
    const int mate_limit = interface_clock.mate_limit;
    if (mate_limit > 0 && score >= MateBound && (MateScore - score + 1) / 2 <= mate_limit) break;
    if (interface_clock.infinite || Control.pondering) continue;
    // A fixed time per move is used to its end; under a clock no iteration starts late.
    const Millis elapsed = now_ms() - PlanStart;
    if (Plan.limited && !Plan.fixed &&
        elapsed >= Plan.optimum * time_scale(stable_iterations, best_share, score_drop) * 0.6)
      break;
    if (Plan.limited && root_count == 1) break;  // the only legal move
    if (score >= MateBound && depth >= MateScore - score) break;
  }

  if (helpers) SearchThreads.stop();
  if (stop_request == SearchStop::Abandon) return 1;  // input asked for no move
  if (strength.active && !completed.empty()) best_move = weakened_choice(completed, strength.margin);
  chosen_move = best_move;
  const int best = find_move(root, best_move);
  find_ponder_move(side, root[static_cast<std::size_t>(best < 0 ? 0 : best)]);
  return 0;
}

}  // namespace tarvok
