// Piece-square tables, material values and the history table.
#pragma once

#include <array>

namespace tarvok {

using PieceSquareTable = std::array<std::array<std::array<int, 128>, 8>, 3>;  // [color][type][square]

extern PieceSquareTable PieceSquareBase;  // rebuilt at every new game
extern PieceSquareTable PieceSquare;      // the working table that make_move reads

inline constexpr std::array<int, 7> OpeningPieceValue{0, 100, 280, 315, 500, 900, 10000};
inline constexpr std::array<int, 7> EndgamePieceValue{0, 130, 350, 370, 530, 1200, 1000};
extern std::array<int, 7> PieceValue;

inline constexpr std::array<int, 8> FileWeight{1, 2, 3, 5, 5, 3, 2, 1};

// HistoryTable[to64][from64]: ordering scores raised by the search.
extern std::array<std::array<int, 64>, 64> HistoryTable;

// Clears the HistoryTable and builds PieceSquareBase for both colours.
void init_piece_square();

}  // namespace tarvok
