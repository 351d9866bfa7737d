#include "strong/root_search.h"

#include <algorithm>

#include "control/search_limits.h"
#include "control/settings.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "strong/score.h"
#include "strong/search.h"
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

// Puts the move at `index` first, keeping the order of the others.
void move_to_front(MoveList& list, int index) {
  const Move m = list.moves[index];
  for (int i = index; i > 0; --i) list.moves[i] = list.moves[i - 1];
  list.moves[0] = m;
}

int find_move(const MoveList& list, const Move& m) {
  for (int i = 0; i <= list.last; ++i) {
    if (list.moves[i].from == m.from && list.moves[i].to == m.to && list.moves[i].special == m.special) return i;
  }
  return -1;
}

struct RootResult {
  int score = -Infinity;
  bool improved = false;  // a move scored above alpha; best is that move
  Move best{};
};

// One pass over the root moves at `depth`: the first move with the whole window, each
// later one with a null window first and again with the whole window when it beats the best.
RootResult search_root(int side, MoveList& root, int depth) {
  RootResult result;
  int alpha = -Infinity;
  PrincipalLength[0] = 0;
  const int opponent = OpponentOf[side];
  const bool main = Control.main_thread;
  if (main) {
    search_progress.depth = depth;
    search_progress.moves_searched = 0;
  }
  for (int i = 0; i <= root.last; ++i) {
    const Move m = root.moves[i];
    if (main) search_progress.current = m;
    const GameStateBlock saved = GameState;
    make_move(side, m);
    const bool gives_check = square_attacked(opponent, PieceList[opponent][0]) != 0;
    const int new_depth = depth - 1 + (gives_check ? 1 : 0);
    int score;
    if (i == 0) {
      score = -alpha_beta(opponent, new_depth, -Infinity, -alpha, 1, gives_check, true);
    } else {
      score = -alpha_beta(opponent, new_depth, -alpha - 1, -alpha, 1, gives_check, true);
      if (score > alpha && !Control.stopped)
        score = -alpha_beta(opponent, new_depth, -Infinity, -alpha, 1, gives_check, true);
    }
    unmake_move(side, m);
    GameState = saved;
    if (Control.stopped) break;
    if (main) search_progress.moves_searched = i + 1;
    if (score > result.score) {
      result.score = score;
      if (score > alpha) {
        alpha = score;
        result.best = m;
        result.improved = true;
        update_line(0, m);
      }
    }
  }
  return result;
}

int depth_limit() {
  if (interface_clock.depth_limit > 0) return std::min(interface_clock.depth_limit, MaxIterationDepth);
  if (interface_clock.infinite) return MaxIterationDepth;
  return std::clamp(max_depth, 1, MaxIterationDepth);
}

// The root moves of `side`, the table's move from an earlier search first.
void generate_root(int side, MoveList& root) {
  root.last = -1;
  generate_moves(side, root);
  filter_root_moves(root);
  TableEntry entry;
  if (root.last < 0 || !probe_table(position_key(side), entry)) return;
  for (int i = 0; i <= root.last; ++i) {
    if (same_move(entry.move, root.moves[i])) {
      move_to_front(root, i);
      break;
    }
  }
}

long long total_nodes() { return Control.nodes + SearchThreads.helper_nodes(); }

}  // namespace

void strong_new_game() {
  clear_strong_tables();
  SearchThreads.forget();
}

namespace strong {

void helper_search(int side, int depth_limit, int index) {
  MoveList root;
  generate_root(side, root);
  if (root.last < 0) return;
  // Half of the helpers start one ply deeper, so that the threads spread over two depths.
  for (int depth = 1 + (index & 1); depth <= depth_limit; ++depth) {
    if (HelpersStop.load(std::memory_order_relaxed)) return;
    Control.root_depth = depth;
    const RootResult result = search_root(side, root, depth);
    if (Control.stopped) return;
    const int best = find_move(root, result.best);
    if (result.improved && best > 0) move_to_front(root, best);
  }
}

}  // namespace strong

int strong_root_search(int side) {
  const Millis start = now_ms();
  const TimePlan plan = plan_time();
  start_search(plan.limited, stop_time(plan, start));

  MoveList root;
  generate_root(side, root);
  if (game_over || root.last < 0) return 1;
  search_progress = SearchProgress{start, 1, root.last + 1, 0, Move{}};

  LastSearch = SearchSummary{};
  Move best_move = root.moves[0];
  const int last_depth = depth_limit();
  // With only one legal move under a clock there is nothing for the helpers to do.
  const bool helpers = !(plan.limited && root.last == 0);
  if (helpers) SearchThreads.start(side, last_depth);
  for (int depth = 1; depth <= last_depth; ++depth) {
    Control.root_depth = depth;
    const RootResult result = search_root(side, root, depth);
    if (result.improved) best_move = result.best;
    const int index = find_move(root, best_move);
    if (index > 0) move_to_front(root, index);
    if (Control.stopped) break;

    const long long nodes = total_nodes();
    LastSearch = {depth, result.score, nodes};
    const Millis elapsed = now_ms() - start;
    if (show_stats) print_thinking_line(depth, result.score, elapsed, nodes, PrincipalLine[0].data(), PrincipalLength[0]);

    const int mate_limit = interface_clock.mate_limit;
    if (mate_limit > 0 && result.score >= MateBound && (MateScore - result.score + 1) / 2 <= mate_limit) break;
    if (interface_clock.infinite) continue;
    // A fixed time per move is used to its end; under a clock no iteration starts late.
    if (plan.limited && !plan.fixed && elapsed >= plan.optimum * 6 / 10) break;
    if (plan.limited && root.last == 0) break;  // the only legal move
    if (result.score >= MateBound && depth >= MateScore - result.score) break;
  }

  if (helpers) SearchThreads.stop();
  if (stop_request == SearchStop::Abandon) return 1;  // input asked for no move
  chosen_move = best_move;
  return 0;
}

}  // namespace tarvok
