// init_piece_square: the base piece-square table, the HistoryTable clearing,
// and the material values.
#include <gtest/gtest.h>

#include <array>

#include "control/types.h"
#include "eval/piece_square.h"
#include "movegen/history.h"

namespace tarvok {
namespace {

// White's values, eighth rank first, files a to h, for Pawn, Mann, Bishop, Rook, Queen, King.
constexpr int WhiteTable[6][8][8] = {
    {{20, 40, 60, 100, 100, 60, 40, 20},
     {10, 20, 30, 50, 50, 30, 20, 10},
     {6, 12, 18, 30, 30, 18, 12, 6},
     {4, 8, 12, 20, 20, 12, 8, 4},
     {2, 4, 6, 10, 10, 6, 4, 2},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0}},
    {{2, 4, 6, 10, 10, 6, 4, 2},
     {5, 10, 15, 25, 25, 15, 10, 5},
     {7, 14, 21, 35, 35, 21, 14, 7},
     {5, 10, 15, 25, 25, 15, 10, 5},
     {3, 6, 9, 15, 15, 9, 6, 3},
     {3, 6, 9, 15, 15, 9, 6, 3},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {0, 0, 0, 0, 0, 0, 0, 0}},
    {{1, 2, 3, 5, 5, 3, 2, 1},
     {3, 6, 9, 15, 15, 9, 6, 3},
     {4, 8, 12, 20, 20, 12, 8, 4},
     {4, 8, 12, 20, 20, 12, 8, 4},
     {3, 6, 9, 15, 15, 9, 6, 3},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {0, 0, 0, 0, 0, 0, 0, 0}},
    {{7, 14, 21, 35, 35, 21, 14, 7},
     {6, 12, 18, 30, 30, 18, 12, 6},
     {5, 10, 15, 25, 25, 15, 10, 5},
     {4, 8, 12, 20, 20, 12, 8, 4},
     {3, 6, 9, 15, 15, 9, 6, 3},
     {2, 4, 6, 10, 10, 6, 4, 2},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {1, 2, 3, 5, 5, 3, 2, 1}},
    {{4, 8, 12, 20, 20, 12, 8, 4},
     {3, 6, 9, 15, 15, 9, 6, 3},
     {2, 4, 6, 10, 10, 6, 4, 2},
     {2, 4, 6, 10, 10, 6, 4, 2},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {1, 2, 3, 5, 5, 3, 2, 1},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0}},
    {{12, 9, 6, 0, 0, 6, 9, 12},
     {8, 6, 4, 0, 0, 4, 6, 8},
     {4, 3, 2, 0, 0, 2, 3, 4},
     {4, 3, 2, 0, 0, 2, 3, 4},
     {4, 3, 2, 0, 0, 2, 3, 4},
     {4, 3, 2, 0, 0, 2, 3, 4},
     {8, 6, 4, 0, 0, 4, 6, 8},
     {12, 9, 6, 0, 0, 6, 9, 12}},
};

// Both colours are checked against one table: 119 - q turns the board by half, so file f and rank
// r become 7 - f and 7 - r. Since each row of WhiteTable reads the same from both ends, this
// equals a plain flip of the ranks. The base table is emptied first, so the values found must come
// from init_piece_square.
TEST(InitPieceSquare, WhiteTableAndItsMirrorForBlack) {
  PieceSquareBase = PieceSquareTable{};
  init_piece_square();
  for (int type = Pawn; type <= King; ++type)
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file) {
        const int q = make_square(file, rank);
        // Rows start at the eighth rank and types at Pawn = 1, hence both offsets. A Pawn on e7
        // (file 4, rank 6) reads WhiteTable[0][1][4] = 50, and Black's entry at 119 - 100 = 19,
        // d2, must be 50 too.
        const int expected = WhiteTable[type - 1][7 - rank][file];
        EXPECT_EQ(PieceSquareBase[White][type][q], expected) << "type " << type << " square " << q;
        EXPECT_EQ(PieceSquareBase[Black][type][119 - q], expected) << "type " << type << " square " << 119 - q;
      }
}

// Literal numbers pin the square layout, rank * 16 + file, independently of make_square: e7 is 6 *
// 16 + 4 = 100.
TEST(InitPieceSquare, NamedSquares) {
  init_piece_square();
  EXPECT_EQ(PieceSquareBase[White][Pawn][100], 50);  // e7
  EXPECT_EQ(PieceSquareBase[Black][Pawn][20], 50);   // e2
  EXPECT_EQ(PieceSquareBase[White][Rook][0], 1);     // a1
  EXPECT_EQ(PieceSquareBase[White][King][0], 12);    // a1
  EXPECT_EQ(PieceSquareBase[White][King][119], 12);  // h8
  EXPECT_EQ(PieceSquareBase[White][King][51], 0);    // d4
  EXPECT_EQ(PieceSquareBase[White][King][68], 0);    // e5
  EXPECT_EQ(PieceSquareBase[Black][King][116], 0);   // e8
  EXPECT_EQ(PieceSquareBase[White][Mann][make_square(3, 5)], 35);  // d6
}

// Colour 0, type 0, type 7 and the off-board squares never get a value.
TEST(InitPieceSquare, NothingOutsideTheBoardAndThePieces) {
  // Each rank takes 16 indices, of which the upper 8 lie off the board: 0 to 7 are a1 to h1, 8 to
  // 15 are not squares.
  init_piece_square();
  for (int color = 0; color < 3; ++color)
    for (int type = 0; type < 8; ++type)
      for (int square = 0; square < 128; ++square)
        if (color == 0 || type == 0 || type == 7 || !on_board(square)) {
          EXPECT_EQ(PieceSquareBase[color][type][square], 0) << color << " " << type << " " << square;
        }
}

TEST(InitPieceSquare, ClearsHistoryAndLeavesTheWorkingTableAlone) {
  for (auto& row : HistoryTable) row.fill(321);
  PieceSquareTable working{};
  // Every entry gets a different number (colour 1 ends at 1895, colour 2 starts at 2128), so a
  // shifted or swapped entry would show in the comparison below.
  for (int color = 1; color < 3; ++color)
    for (int type = 1; type < 7; ++type)
      for (int square = 0; square < 128; ++square) working[color][type][square] = color * 1000 + type * 128 + square;
  PieceSquare = working;
  // Only real squares are spoiled. The off-board entries must stay zero, because
  // NothingOutsideTheBoardAndThePieces does not empty the table before it looks at them.
  for (int color = 1; color < 3; ++color)
    for (int type = 1; type < 7; ++type)
      for (int square = 0; square < 128; ++square)
        if (on_board(square)) PieceSquareBase[color][type][square] = -7;  // as a previous game may leave it
  init_piece_square();
  for (const auto& row : HistoryTable)
    for (int value : row) ASSERT_EQ(value, 0);
  EXPECT_TRUE(PieceSquare == working);
  EXPECT_EQ(PieceSquareBase[White][Queen][make_square(3, 7)], 20);  // rebuilt
  // a7 is 96, and 119 - 96 = 23 is h2 in White's view, where a Pawn is worth 0; the -7 must be
  // gone.
  EXPECT_EQ(PieceSquareBase[Black][Pawn][make_square(0, 6)], 0);
  // The tables are global, so the filler is removed before another test can see it.
  PieceSquare = PieceSquareTable{};
}

// Indexed by piece type, with 0 for the empty type. The King falls from 10000 to 1000 in the
// endgame set, while the other pieces gain.
TEST(InitPieceSquare, MaterialValues) {
  EXPECT_EQ(OpeningPieceValue, (std::array<int, 7>{0, 100, 280, 315, 500, 900, 10000}));
  EXPECT_EQ(EndgamePieceValue, (std::array<int, 7>{0, 130, 350, 370, 530, 1200, 1000}));
}

}  // namespace
}  // namespace tarvok
