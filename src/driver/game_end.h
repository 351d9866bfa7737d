// Mate, stalemate and the draw claims after every played move.
#pragma once

namespace tarvok {

// `mover` has just moved. Announces mate, stalemate, the fifty-move rule and
// threefold repetition, and then stops the engine's play.
void check_game_end(int mover);

}  // namespace tarvok
