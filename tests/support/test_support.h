// Shared set-up for the tests: a fresh engine state with a fixed seed.
#pragma once

#include <string>

namespace tarvok::testing {

// Runs the start-up builders (fixed seed) and resets every setting; the start position is on the board.
void reset_engine(unsigned int seed = 12345);

// reset_engine, then loads the FEN; fails the test when the FEN is rejected. Returns the side to move.
int setup(const std::string& fen);

}  // namespace tarvok::testing
