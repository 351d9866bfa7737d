// The root search: iterative deepening with aspiration windows and a time budget.
#pragma once

#include "control/move.h"

namespace tarvok {

// Searches the position for `side` and leaves the choice in chosen_move.
// Returns 0 when chosen_move was written, 1 when there is no move to play
// (the game is over, or the side has no legal move).
int root_search(int side);

// 1 when a's score is lower (sorts later), -1 when higher, 0 when equal.
int compare_root_moves(const Move& a, const Move& b);

}  // namespace tarvok
