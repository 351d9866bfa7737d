// Basic encodings shared by every subsystem: colours, piece types, 0x88 squares.
#pragma once

#include <array>

namespace tarvok {

enum Color : int { NoColor = 0, White = 1, Black = 2 };

enum PieceType : int { Empty = 0, Pawn = 1, Mann = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

// OpponentOf[color]; row 0 (no colour) maps to itself.
inline constexpr std::array<int, 3> OpponentOf{0, Black, White};

// One rank forward for each colour.
inline constexpr std::array<int, 3> ForwardStep{0, 16, -16};

// 0x88 squares: rank * 16 + file, a1 = 0, h8 = 119.
inline constexpr int BoardSize = 128;

inline constexpr bool on_board(int square) { return (square & 0x88) == 0; }
inline constexpr int file_of(int square) { return square & 15; }
inline constexpr int rank_of(int square) { return square >> 4; }
inline constexpr int make_square(int file, int rank) { return rank * 16 + file; }
// 64-square numbering used by the HistoryTable.
inline constexpr int square64(int square) { return (square & 7) + ((square & 0x70) >> 1); }

}  // namespace tarvok
