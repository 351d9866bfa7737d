// The strong search at the root: iterative deepening with aspiration windows,
// several best lines, a weakened choice for a limited strength, and the time
// plan; the helpers search the same root to fill the shared table.
#include <algorithm>

#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "strong/board/movegen.h"
#include "strong/engine.h"
#include "strong/search_params.h"
#include "strong/strength.h"
#include "strong/thinking.h"
#include "strong/worker.h"

namespace tarvok::strong {

namespace {

// Puts the move at `index` first, keeping the order of the others.
void move_to_front(std::vector<RootMove>& root, int index) {
  std::rotate(root.begin(), root.begin() + index, root.begin() + index + 1);
}

int find_move(const std::vector<RootMove>& root, Move m) {
  for (int i = 0; i < static_cast<int>(root.size()); ++i)
    if (root[static_cast<std::size_t>(i)].move == m) return i;
  return -1;
}

// The line a limited strength plays: the best of the lines of the last
// completed iteration, each credited with a random margin.
const RootMove& weakened_choice(Engine& engine, const std::vector<RootMove>& lines, int margin) {
  const RootMove* chosen = &lines.front();
  int best = -Infinity;
  for (const RootMove& line : lines) {
    if (line.score <= -Infinity) continue;
    const int credited = is_mate_score(line.score) ? line.score : line.score + engine.random_credit(margin);
    if (credited > best) {
      best = credited;
      chosen = &line;
    }
  }
  return *chosen;
}

// The iteration's exact `score` at `depth` proves a mate in at most `moves`
// moves that no deeper iteration would shorten: a mate that close, and a depth
// that covers every line of that many moves, or twice the mate's distance.
bool proves_mate_within(int score, int depth, int moves) {
  if (score < MateBound) return false;
  const int plies = MateScore - score;
  return (plies + 1) / 2 <= moves && (depth >= 2 * moves - 1 || depth >= 2 * plies);
}

}  // namespace

// One pass over the root moves from `first` on at `depth` in the window
// (alpha, beta): the first of them with the whole window, each later one with
// a null window first and again with the whole window when it beats the best.
// Stops at the first move that reaches beta. The moves before `first` are the
// better lines of this iteration (MultiPV).
Worker::RootResult Worker::search_root(int depth, int first, int alpha, int beta) {
  RootResult result;
  line_length_[0] = 0;
  if (interactive_) {
    search_progress.depth = depth;
    search_progress.moves_searched = first;
  }
  for (int i = first; i < static_cast<int>(root_.size()); ++i) {
    RootMove& rm = root_[static_cast<std::size_t>(i)];
    const Move m = rm.move;
    const bool late = interactive_ && uci_mode && now_ms() - limits_.start_ms >= ProgressInterval;
    if (interactive_) search_progress.current = reported_move(pos_, m);
    if (late) report_current_move(depth, search_progress.current, i + 1);
    const long long nodes_before = nodes_;
    do_move(m, 0);
    const int new_depth = depth - 1 + (pos_.in_check() ? 1 : 0);
    int score;
    if (i == first) {
      score = -alpha_beta(new_depth, -beta, -alpha, 1, true);
    } else {
      score = -alpha_beta(new_depth, -alpha - 1, -alpha, 1, true);
      if (score > alpha && score < beta && !stopped_) score = -alpha_beta(new_depth, -beta, -alpha, 1, true);
    }
    undo_move(m);
    if (stopped_) break;
    if (interactive_) search_progress.moves_searched = i + 1;
    if (score > result.score) {
      result.score = score;
      if (score > alpha) {
        alpha = score;
        result.best = m;
        result.best_nodes = nodes_ - nodes_before;
        result.improved = true;
        update_line(0, m);
        rm.score = score;
        rm.seldepth = seldepth_;
        rm.line.assign(line_[0].begin(), line_[0].begin() + line_length_[0]);
        // xboard opens its analysis window with a placeholder row ("0 #")
        // that it clears only on a second line of depth 1: the first root
        // move's line is that one, before the iteration's own.
        if (interactive_ && i == 0 && depth == 1 && analysis_mode && xboard_mode && show_stats)
          print_thinking_line(pos_, 1, score, now_ms() - search_progress.start_ms, nodes_, rm.line,
                              table_.fill_permille());
        if (score >= beta) break;
        // A new best move late in a long iteration: the iteration's score is at least this.
        if (late && first == 0 && i > 0) {
          show_line(rm, depth, 1, ScoreBound::Lower, total_nodes());
          next_report_ms_ = now_ms() + ProgressInterval;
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
Worker::RootResult Worker::search_iteration(int depth, int previous_score, Move& best_move) {
  int delta = params::AspirationDelta;
  int alpha = -Infinity;
  int beta = Infinity;
  if (depth >= params::AspirationDepth && !is_mate_score(previous_score)) {
    alpha = std::max(previous_score - delta, -Infinity);
    beta = std::min(previous_score + delta, static_cast<int>(Infinity));
  }
  for (;;) {
    const RootResult result = search_root(depth, 0, alpha, beta);
    if (stopped_) return result;
    if (result.score <= alpha && alpha > -Infinity) {
      beta = (alpha + beta) / 2;
      alpha = std::max(result.score - delta, -Infinity);
    } else if (result.score >= beta && beta < Infinity) {
      best_move = result.best;
      const int index = find_move(root_, best_move);
      if (index > 0) move_to_front(root_, index);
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

// The legal root moves that `allowed` lets through (all when it names none of
// them), the table's move from an earlier search first.
void Worker::generate_root(const std::vector<Move>& allowed) {
  MoveList list;
  generate_legal(pos_, list);
  root_.clear();
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    if (allowed.empty() || std::find(allowed.begin(), allowed.end(), m) != allowed.end())
      root_.push_back(RootMove{m, -Infinity, 0, {}});
  }
  if (root_.empty())
    for (int i = 0; i < list.size; ++i)
      root_.push_back(RootMove{list.moves[static_cast<std::size_t>(i)].move, -Infinity, 0, {}});
  TableEntry entry;
  if (root_.empty() || !table_.probe(pos_.key(), entry)) return;
  const int index = find_move(root_, Move(entry.move));
  if (index > 0) move_to_front(root_, index);
}

// The reply expected to `best`: the second move of its line, or else the
// table's move in the position after it when that move is legal there.
void Worker::find_ponder_move(const RootMove& best, SearchResult& result) {
  if (best.line.size() >= 2) {
    result.ponder = best.line[1];
    result.has_ponder = true;
    return;
  }
  pos_.do_move(best.move);
  TableEntry entry;
  if (table_.probe(pos_.key(), entry)) {
    const Move reply(entry.move);
    if (reply && pos_.pseudo_legal(reply) && pos_.legal(reply)) {
      result.ponder = reply;
      result.has_ponder = true;
    }
  }
  pos_.undo_move(best.move);
}

void Worker::show_line(const RootMove& rm, int depth, int multipv, ScoreBound bound, long long nodes) {
  if (multipv == 1) shown_best_ = rm;
  if (interactive_ && show_stats)
    report_root_line(pos_, rm, depth, multipv, bound, now_ms() - limits_.start_ms, nodes, table_.fill_permille(),
                     engine_.options.show_wdl, reported_tablebase_hits());
}

void Worker::helper_search(const SearchRequest& request, int depth_limit) {
  start(request);
  generate_root(request.allowed);
  if (root_.empty()) return;
  Move best_move = root_[0].move;
  int previous_score = 0;
  // Half of the helpers start one ply deeper, so that the threads spread over two depths.
  for (int depth = 1 + (index_ & 1); depth <= depth_limit; ++depth) {
    if (engine_.stopping()) break;
    root_depth_ = depth;
    const RootResult result = search_iteration(depth, previous_score, best_move);
    if (stopped_) break;
    if (result.improved) best_move = result.best;
    const int best = find_move(root_, best_move);
    if (best > 0) move_to_front(root_, best);
    previous_score = result.score;
  }
  published_nodes_.store(nodes_, std::memory_order_relaxed);
}

SearchResult Worker::main_search(const SearchRequest& request) {
  start(request);
  shown_best_ = RootMove{};
  table_.new_search();
  engine_.reset_tablebase_hits();
  SearchResult result;
  generate_root(request.allowed);
  if (root_.empty()) return result;
  if (table_pieces_ > 0 && answer_from_tables(request, result)) return result;
  const int root_count = static_cast<int>(root_.size());
  if (interactive_) search_progress = SearchProgress{limits_.start_ms, 1, root_count, 0, tarvok::Move{}};

  // A limited strength searches its first iteration whole, then stops at its node budget.
  // An analysis is searched at full strength.
  const StrengthLimit strength =
      engine_.options.analyse_mode ? StrengthLimit{} : strength_limit(engine_.options.strength);
  const long long weakened_nodes = limits_.nodes == 0 ? strength.nodes : std::min(limits_.nodes, strength.nodes);
  Move best_move = root_[0].move;
  const int last_depth = std::clamp(limits_.depth, 1, MaxIterationDepth);
  // A limited strength may search more lines than it shows: the interface sees the lines it asked for.
  const int shown_lines = std::clamp(engine_.options.multipv, 1, root_count);
  const int lines = strength.active ? std::clamp(std::max(shown_lines, strength.lines), 1, root_count) : shown_lines;
  std::vector<RootMove> completed;  // the lines of the last completed iteration
  int previous_score = 0;
  int stable_iterations = 0;
  // With only one legal move under a clock there is nothing for the helpers to do.
  const bool helpers = !(plan_.limited && root_count == 1);
  if (helpers) engine_.start_helpers(request, last_depth);
  for (int depth = 1; depth <= last_depth; ++depth) {
    root_depth_ = depth;
    seldepth_ = 0;
    const long long nodes_before = nodes_;
    const Move previous_best = best_move;
    int score = -Infinity;
    long long best_nodes = 0;
    for (int pv = 0; pv < lines && !stopped_; ++pv) {
      // One line: an aspiration window; several: each pass with the whole window.
      const RootResult pass =
          lines == 1 ? search_iteration(depth, previous_score, best_move) : search_root(depth, pv, -Infinity, Infinity);
      if (pv == 0) {
        score = pass.score;
        best_nodes = pass.best_nodes;
        if (pass.improved) best_move = pass.best;
        const int index = find_move(root_, best_move);
        if (index > 0) move_to_front(root_, index);
      }
      if (!stopped_ && lines > 1)
        std::stable_sort(root_.begin() + pv, root_.end(),
                         [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    }
    if (stopped_) break;
    // The lines of one iteration are shown best first, even where a later pass
    // found a higher score than an earlier one.
    if (lines > 1) {
      std::stable_sort(root_.begin(), root_.begin() + lines,
                       [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
      best_move = root_[0].move;
    }

    const long long nodes = total_nodes();
    result.depth = depth;
    result.score = score;
    result.nodes = nodes;
    if (strength.active) {
      completed.assign(root_.begin(), root_.begin() + lines);
      limits_.nodes = weakened_nodes;
    }
    if (interactive_ && show_stats) {
      for (int pv = 0; pv < shown_lines; ++pv) show_line(root_[static_cast<std::size_t>(pv)], depth, pv + 1, ScoreBound::Exact, nodes);
      next_report_ms_ = now_ms() + ProgressInterval;
    }
    if (strength.active && nodes >= weakened_nodes) break;

    // The best move's stability, its share of the iteration's nodes and a
    // falling score tell whether the move needs more time or less.
    stable_iterations = best_move == previous_best ? stable_iterations + 1 : 0;
    const long long iteration_nodes = nodes_ - nodes_before;
    const double best_share = iteration_nodes > 0 ? static_cast<double>(best_nodes) / iteration_nodes : 1.0;
    const int score_drop = depth > 1 ? previous_score - score : 0;
    previous_score = score;

    if (interactive_ && pondering_ && !search_pondering) end_pondering();
    if (limits_.infinite || pondering_) continue;
    if (limits_.mate > 0 && proves_mate_within(score, depth, limits_.mate)) break;
    // A fixed time per move is used to its end; under a clock no iteration starts late.
    const Millis elapsed = now_ms() - plan_start_;
    if (plan_.limited && !plan_.fixed &&
        elapsed >= plan_.optimum * time_scale(stable_iterations, best_share, score_drop) * 0.6)
      break;
    if (plan_.limited && root_count == 1) break;  // the only legal move
    // Under a clock a mate ends the search once it cannot get shorter: the
    // iteration's exact score, at a depth of at least twice its distance. A
    // fixed depth, a fixed time and analysis go on to their end.
    if (plan_.limited && !plan_.fixed && score >= MateBound && depth >= 2 * (MateScore - score)) break;
  }

  if (helpers) engine_.stop_helpers();
  result.has_move = true;
  // The last line the interface sees is the line of the move played, and the
  // reply expected comes from that line: a limited strength's choice, or a best
  // move that an unfinished iteration found after the last line shown.
  if (strength.active && !completed.empty()) {
    const RootMove& played = weakened_choice(engine_, completed, strength.margin);
    show_line(played, result.depth, 1, ScoreBound::Exact, total_nodes());
  } else if (!(shown_best_.move == best_move)) {
    const RootMove& best = root_[static_cast<std::size_t>(std::max(find_move(root_, best_move), 0))];
    if (best.score > -Infinity) show_line(best, root_depth_, 1, ScoreBound::Lower, total_nodes());
    else shown_best_ = best;  // nothing searched far enough to show
  }
  result.best = shown_best_.move;
  find_ponder_move(shown_best_, result);
  return result;
}

}  // namespace tarvok::strong
