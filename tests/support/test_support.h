// Shared set-up for the tests: a fresh engine state with a fixed seed.
#pragma once

#include <string>

#include "control/move.h"

namespace tarvok::testing {

// Runs the start-up builders (fixed seed) and resets every setting; the start position is on the board.
void reset_engine(unsigned int seed = 12345);

// reset_engine, then loads the FEN; fails the test when the FEN is rejected. Returns the side to move.
int setup(const std::string& fen);

// The square of a name such as "e4".
int square(const std::string& name);

// The first legal move of `color` from one named square to another; fails the test when there is none.
Move find_move(int color, const std::string& from, const std::string& to);

// Plays that move with make_move.
void play(int color, const std::string& from, const std::string& to);

// Plays the legal move with this text ("e2e4", "b7b8m"), recording the position
// in StateHistory first as the game loop does; fails the test when there is none.
void play(int color, const std::string& text);

}  // namespace tarvok::testing
