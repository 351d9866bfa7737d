// The strong style's root search: iterative deepening under the time plan.
#pragma once

#include "control/clock.h"
#include "control/move.h"

namespace tarvok {

// Searches the position for `side` with the strong style and leaves the choice
// in chosen_move. Returns 0 when chosen_move was written, 1 when there is no
// move to play (the game is over, or the side has no legal move).
int strong_root_search(int side);

// Forgets everything the strong search learnt in the previous game.
void strong_new_game();

namespace strong {
// What the last strong search found in its last completed iteration.
struct SearchSummary {
  int depth = 0;
  int score = 0;  // the search's own score (mate scores count plies from the root)
  long long nodes = 0;
  bool has_ponder = false;  // the reply expected to the chosen move, from its line or the table
  Move ponder{};
};
extern SearchSummary LastSearch;

// The best lines searched and shown (1 to MaxMultiPv).
inline constexpr int MaxMultiPv = 500;
extern int MultiPv;

// The running search started to ponder and the expected reply came: it goes on
// under the interface's clock from ponder_hit_ms. Called on the main thread.
void end_pondering();

// Progress lines come at least this often while an iteration runs long, and
// the root move being searched is shown once the search has run this long.
inline constexpr Millis ProgressInterval = 3000;
}  // namespace strong

}  // namespace tarvok
