// Mate, stalemate and the draw claims after every played move.
#pragma once

namespace tarvok {

// `mover` has just moved. Announces mate, stalemate, the fifty-move rule and
// threefold repetition, and then stops the engine's play.
void check_game_end(int mover);

// How often the current position has stood on the board since the last
// capture or pawn move with the same side to move, the same castling rights
// and the same en-passant capture: the count a repetition claim rests on.
int claimable_repetitions();

}  // namespace tarvok
