// Setting up a benchmark position and running one fixed-depth engine search on it,
// the same way for the benchmark and for the test that pins its results.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/bench_positions.h"
#include "control/move.h"
#include "control/settings.h"
#include "driver/game_loop.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "movegen/perft.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/new_game.h"
#include "position/position.h"
#include "position/random.h"
#include "control/style.h"
#include "search/root_search.h"
#include "driver/strong_play.h"

namespace tarvok::bench {

// A fresh engine (the start-up builders with a fixed seed, every setting at its default),
// then the FEN. Returns the side to move, or 0 when the FEN is rejected.
inline int load_position(const char* fen, unsigned int seed = BenchSeed) {
  reset_engine(seed);
  const FenResult loaded = load_fen(fen);
  if (!loaded.ok) return 0;
  side_to_move = loaded.side_to_move;
  return loaded.side_to_move;
}

struct SearchResult {
  bool ok = false;           // the search ran and chose a move
  std::string move;          // coordinate text of chosen_move
  int score = 0;             // score of the last completed iteration, for the side to move
  int depth = 0;             // depth of that iteration
  std::string line;          // its best line
  int node_count = 0;
  int tt_hits = 0;
  int tt_adds = 0;
  double seconds = 0;
};

// Reads the score, depth and line from the last thinking line in `text`
// ("depth score seconds nodes move move ...").
inline void read_last_thinking_line(const std::string& text, SearchResult& result) {
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream fields(row);
    int depth = 0, score = 0;
    long elapsed = 0, nodes = 0;
    if (!(fields >> depth >> score >> elapsed >> nodes)) continue;
    result.depth = depth;
    result.score = score;
    std::string rest;
    std::getline(fields, rest);
    const auto first = rest.find_first_not_of(' ');
    const auto last = rest.find_last_not_of(' ');
    result.line = first == std::string::npos ? "" : rest.substr(first, last - first + 1);
  }
}

// One engine turn at a fixed depth on the loaded position, as the game loop runs it:
// counters zeroed, the engine on the side to move, prepare_search, search_go, root_search.
// The root search tells its score only in its thinking lines, so those are captured
// from standard output (into a temporary file) while it runs; the engine prints one
// short line per iteration, which costs nothing measurable.
inline SearchResult run_search(int side, int depth, Style style = Style::Classic) {
  SearchResult result;
  max_depth = depth;
  time_budget = DefaultTimeBudget;
  show_stats = 1;
  show_board = 0;
  computer_side = side;
  side_to_move = side;
  node_count = 0;
  tt_hits = 0;
  tt_adds = 0;

  std::FILE* capture = std::tmpfile();
  if (capture == nullptr) return result;
  std::fflush(stdout);
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(fileno(capture), STDOUT_FILENO);

  const auto start = std::chrono::steady_clock::now();
  int status;
  if (style == Style::Strong) {
    status = strong_root_search(side);
  } else {
    if (game_phase < 3) prepare_search();
    search_go = 1;
    status = root_search(side);
  }
  const auto stop = std::chrono::steady_clock::now();

  std::fflush(stdout);
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  show_stats = 0;

  std::string text;
  std::rewind(capture);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) text.append(buffer, n);
  std::fclose(capture);

  result.ok = status == 0;
  result.move = status == 0 ? move_text(chosen_move) : "-";
  read_last_thinking_line(text, result);
  result.node_count = node_count;
  result.tt_hits = tt_hits;
  result.tt_adds = tt_adds;
  result.seconds = std::chrono::duration<double>(stop - start).count();
  return result;
}

}  // namespace tarvok::bench
