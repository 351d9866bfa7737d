// UCI's `go perft N`: the legal move tree of the game's position counted with
// the board of the selected style, a line per root move.
#pragma once

namespace tarvok {

// The deepest count `go perft` takes.
inline constexpr int MaxPerftCommandDepth = 10;

// Writes "move: count" for every root move of the side to move, a blank line,
// then "Nodes searched: N". The depth is 1 to MaxPerftCommandDepth.
void perft_command(int depth);

}  // namespace tarvok
