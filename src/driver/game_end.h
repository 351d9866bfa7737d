// Mate, stalemate and the draw claims after every played move.
#pragma once

namespace tarvok {

// `mover` has just moved. Announces mate, stalemate, the fifty-move rule and
// threefold repetition, and then stops the engine's play.
void check_game_end(int mover);

// How often the current position, `side` to move, has stood on the board since
// the last capture or pawn move with the same side to move, the same castling
// rights and the same en-passant capture: the count a repetition claim rests
// on. The strong style counts an en-passant square only where a capture there
// is legal.
int claimable_repetitions(int side);

// What has ended the game in the current position, `side` to move, as the
// checks above would announce it: "checkmate", "stalemate", "50-move rule" or
// "3-fold repetition" (the two draws only while draw claims are on), or
// nullptr while the game goes on. Analysis shows it instead of claiming it.
const char* game_end_here(int side, bool& mated);

}  // namespace tarvok
