// The base piece-square tables that every new game rebuilds and the file weights.
#pragma once

#include <array>

#include "position/piece_values.h"

namespace tarvok {

extern PieceSquareTable PieceSquareBase;  // rebuilt at every new game

inline constexpr std::array<int, 8> FileWeight{1, 2, 3, 5, 5, 3, 2, 1};

// Clears the HistoryTable and builds PieceSquareBase for both colours.
void init_piece_square();

}  // namespace tarvok
