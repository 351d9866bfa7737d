#include "search/root_search.h"

#include <array>
#include <span>

#include "control/clock.h"
#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "movegen/generate.h"
#include "movegen/line_check.h"
#include "position/make_move.h"
#include "position/crowding.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "search/search.h"
#include "search/transposition.h"

namespace tarvok {

int compare_root_moves(const Move& a, const Move& b) {
  if (a.score < b.score) return 1;
  if (a.score > b.score) return -1;
  return 0;
}

namespace {

void sort_root_moves(MoveList& list) {
  for (int i = 1; i <= list.last; ++i) {
    const Move move = list.moves[i];
    int j = i - 1;
    while (j >= 0 && compare_root_moves(move, list.moves[j]) < 0) {
      list.moves[j + 1] = list.moves[j];
      --j;
    }
    list.moves[j + 1] = move;
  }
}

void print_thinking_line(int depth, int score, Millis elapsed, const PvLine& line) {
  std::array<Move, PvCapacity> played;
  int count = 0;
  for (int i = line.count; i >= 1; --i) played[count++] = line.moves[i];
  // The table's fill is sampled only where it is shown (a UCI info line).
  const int hashfull = uci_mode ? tt_fill_permille() : 0;
  std::span<const Move> shown(played.data(), static_cast<std::size_t>(count));
  bool mates = false;
  // A UCI interface is shown only the legal moves of the line, and a flat mate score as mate in N when the line mates.
  if (uci_mode) {
    shown = shown.first(static_cast<std::size_t>(play_through(side_to_move, shown).legal));
    mates = play_through(side_to_move, shown).mates;
  }
  report_thinking(depth, score, elapsed, node_count, shown, hashfull, mates);
}

}  // namespace

int root_search(int side) {
  const KeyPause no_key;  // the classic search has keys of its own
  crowded_board = board_crowded();
  const Millis start = now_ms();
  search_stopped = false;
  PvLine best_line;
  best_line.count = 0;
  PvLine child_line;
  child_line.count = 0;
  Move best_move{};
  int iteration_depth = 1;
  MoveList root;
  root.last = -1;
  generate_moves(side, root);
  filter_root_moves(root);

  int window_alpha = -900;
  int window_beta = 10000;
  int retried = 0;
  int low_research = 0;
  int prev_score = 0;
  int searched = 0;
  Millis elapsed = 0;
  search_progress = SearchProgress{start, 1, root.last + 1, 0, Move{}};

  for (;;) {
    if (iteration_depth >= 32) break;
    GameState.positional[White] = 0;
    GameState.positional[Black] = 0;
    int best_score = -10000;
    int root_alpha = window_alpha;
    searched = 0;
    search_progress.depth = iteration_depth;
    search_progress.moves_searched = 0;

    for (int i = 0; i <= root.last; ++i) {
      if (i > 0 && search_go == 0) break;
      Move& m = root.moves[i];
      search_progress.current = m;
      const GameStateBlock saved = GameState;
      make_move(side, m);
      const int v = -search(side, iteration_depth - 1, -window_beta, -root_alpha, child_line);
      if (search_stopped) {
        // Stopped inside this move: its score is incomplete and is not used.
        GameState = saved;
        unmake_move(side, m);
        break;
      }
      m.score = v;
      ++searched;
      if (v > best_score) {
        best_score = v;
        best_move = m;
        extend_line(best_line, child_line, m);
        // xboard opens its analysis window with a placeholder row ("0 #")
        // that it clears only on a second line of depth 1: in analysis the
        // first root move's line is that one, before the iteration's own.
        if (i == 0 && iteration_depth == 1 && !retried && analysis_mode && xboard_mode && show_stats)
          print_thinking_line(1, v, now_ms() - start, best_line);
        if (v > root_alpha) {
          root_alpha = v;
          if (v >= window_beta) root_alpha = window_beta - 1;
        }
      }
      GameState = saved;
      unmake_move(side, m);
      search_progress.moves_searched = searched;
      elapsed = now_ms() - start;
      if (elapsed >= time_budget && iteration_depth > 2 && best_score >= prev_score - 10 && low_research == 0)
        search_go = 0;
    }

    if (search_stopped) {
      // The best move so far stands; the partly searched iteration is shown
      // when at least one of its moves was finished, unless the search was
      // abandoned (the interface has moved on to another position).
      if (searched > 0 && show_stats && stop_request != SearchStop::Abandon)
        print_thinking_line(iteration_depth, best_score, now_ms() - start, best_line);
      break;
    }
    sort_root_moves(root);
    if (show_stats) print_thinking_line(iteration_depth, best_score, elapsed, best_line);
    prev_score = best_score;

    bool stop = false;
    if (best_score <= window_alpha && !retried) {
      window_alpha = -10000;
      window_beta = best_score + 2 <= -900 ? -890 : best_score + 2;
      retried = 1;
      low_research = 1;
      search_go = 1;
    } else if (best_score >= window_beta && !retried) {
      window_alpha = best_score - 2 >= 10000 ? 9990 : best_score - 2;
      window_beta = 10000;
      retried = 1;
      if (elapsed >= time_budget) stop = true;
    } else {
      ++iteration_depth;
      window_alpha = best_score - 50 >= 10000 ? 9990 : best_score - 50;
      window_beta = best_score + 50 <= -900 ? -890 : best_score + 50;
      retried = 0;
      low_research = 0;
      if (elapsed >= time_budget) stop = true;
      if (iteration_depth > max_depth) stop = true;
    }
    if (best_score == 10000) stop = true;
    if (stop) break;
  }

  search_go = 0;
  if (show_stats) report_search_end(iteration_depth, searched);
  if (stop_request == SearchStop::Abandon) return 1;  // input asked for no move
  if (game_over) return 1;
  if (root.last < 0) return 1;
  // Every move met a forced mate before any scored above -10000: play the first one.
  if (best_move.type == 0) best_move = root.moves[0];
  chosen_move = best_move;
  return 0;
}

}  // namespace tarvok
