// The browser page's UCI command: the legal moves and the state of the game's
// position, so that the page shows the engine's rules and keeps none of its own.
#pragma once

#include <string_view>

namespace tarvok {

// `legalmoves` answers, for the position the last position command set up,
//   info string legalmoves state S check C moves M1 M2 ... fen FEN
// S is playing, checkmate, stalemate, fifty or repetition (the two draws as
// the engine claims them), C is 1 when the side to move is in check, the
// moves are UCI coordinates and the FEN is the position's. False for any
// other line.
bool page_command(std::string_view line);

}  // namespace tarvok
