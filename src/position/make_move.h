// Playing and taking back one move on the global position.
#pragma once

#include "control/move.h"

namespace tarvok {

// Plays the move for `color` and updates every incremental record, then stores
// the new GameState in StateHistory[ply].
void make_move(int color, const Move& move);

// Restores board, PieceList and PawnsPerFile; the caller copies GameState back.
void unmake_move(int color, const Move& move);

}  // namespace tarvok
