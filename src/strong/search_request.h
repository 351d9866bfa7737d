// What a caller asks of a strong search and what it gets back: values, so
// that any number of searches can run in one process.
#pragma once

#include <vector>

#include "control/clock.h"
#include "strong/board/move.h"
#include "strong/board/position.h"
#include "strong/time_manager.h"

namespace tarvok::strong {

// The deepest iteration; quiescence and extensions need the plies above it.
inline constexpr int MaxIterationDepth = 64;

struct SearchLimits {
  int depth = MaxIterationDepth;  // the last iteration (1 to MaxIterationDepth)
  long long nodes = 0;            // stop once all threads together searched about this many; 0 none
  long long nodes_after_first = 0;  // stop after this many once the first iteration is done; 0 none
  int mate = 0;                   // stop once a mate in this many moves or fewer is found; 0 none
  bool infinite = false;          // go on until stopped (analysis)
  TimePlan plan;                  // the time for the move (plan.limited false: none)
  Millis start_ms = 0;            // when the move's time began
  bool ponder = false;            // search without the clock until the ponder hit
};

struct SearchRequest {
  Position position;                // the root, with the game's history for repetitions
  std::vector<Move> allowed;        // the root moves it may play; empty: every legal move
  SearchLimits limits;
  // The caller is the interface's thread: the search polls the input and the
  // clock through the control layer, follows a ponder hit and writes thinking lines.
  bool interactive = false;
};

struct SearchResult {
  bool has_move = false;  // false: no legal move (or input asked for no move)
  Move best;
  bool has_ponder = false;  // the reply expected to `best`, from its line or the table
  Move ponder;
  int depth = 0;   // the last completed iteration
  int score = 0;   // the search's own score (mate scores count plies from the root)
  long long nodes = 0;
};

}  // namespace tarvok::strong
