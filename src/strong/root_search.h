// The strong style's root search: iterative deepening under the time plan.
#pragma once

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
};
extern SearchSummary LastSearch;
}  // namespace strong

}  // namespace tarvok
