// The working piece-square table and the piece values that make_move keeps the
// material and positional sums with; the evaluation fills them before a search.
#pragma once

#include <array>

namespace tarvok {

using PieceSquareTable = std::array<std::array<std::array<int, 128>, 8>, 3>;  // [color][type][square]

extern PieceSquareTable PieceSquare;  // the working table that make_move reads

inline constexpr std::array<int, 7> OpeningPieceValue{0, 100, 280, 315, 500, 900, 10000};
inline constexpr std::array<int, 7> EndgamePieceValue{0, 130, 350, 370, 530, 1200, 1000};
extern std::array<int, 7> PieceValue;

}  // namespace tarvok
