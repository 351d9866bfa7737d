// A full check of the position's records against each other.
#pragma once

#include <string>

namespace tarvok {

// Empty when board, PieceList and PawnsPerFile agree, off-board squares are
// empty and both keys are in range; otherwise the first disagreement found.
std::string check_position_consistency();

}  // namespace tarvok
