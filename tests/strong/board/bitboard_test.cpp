// The attack tables against a square-by-square walk, and the two slider
// lookups (PEXT and magic multiplication) against each other.
#include "strong/board/bitboard.h"

#include <gtest/gtest.h>

#include <random>

#include "control/types.h"

namespace {

using namespace tarvok;
using namespace tarvok::strong;

// The reference the tables are checked against. A square is added before its occupancy is tested,
// so the first blocker on a ray is included whatever its colour: from a1 along {1, 0} with a piece
// on d1 the result is b1, c1 and d1. File and rank are bounded separately, so a step off the
// h-file cannot wrap round to the a-file. With slide false each direction gives at most one square
// and occupied plays no part.
Bitboard walk(int square, Bitboard occupied, std::initializer_list<std::pair<int, int>> steps, bool slide) {
  Bitboard b = 0;
  for (auto [df, dr] : steps) {
    int f = file_of_square(square) + df, r = rank_of_square(square) + dr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      b |= square_bb(make_square64(f, r));
      if (!slide || (occupied & square_bb(make_square64(f, r)))) break;
      f += df;
      r += dr;
    }
  }
  return b;
}

TEST(StrongBitboard, SlidersMatchAWalkAndBothLookupsAgree) {
  // The fixed seed makes a failure repeat with the same squares and boards.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const int square = static_cast<int>(rng() % 64);
    // Sparse and dense boards alike.
    const Bitboard occupied = i % 2 ? rng() & rng() : rng() | rng();
    // The piece's own square may be set in occupied. The walk starts one step away and never looks
    // at it, so the lookups have to ignore that bit as well.
    const Bitboard bishop = walk(square, occupied, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}, true);
    const Bitboard rook = walk(square, occupied, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, true);
    ASSERT_EQ(bishop_attacks(square, occupied), bishop) << square << " " << occupied;
    ASSERT_EQ(rook_attacks(square, occupied), rook) << square << " " << occupied;
    ASSERT_EQ(bishop_attacks_magic(square, occupied), bishop) << square << " " << occupied;
    ASSERT_EQ(rook_attacks_magic(square, occupied), rook) << square << " " << occupied;
    ASSERT_EQ(bishop_attacks_pext(square, occupied), bishop) << square << " " << occupied;
    ASSERT_EQ(rook_attacks_pext(square, occupied), rook) << square << " " << occupied;
    ASSERT_EQ(piece_attacks(Queen, square, occupied), bishop | rook);
  }
  // The skip comes after the loop, so the comparisons have already run. The loop calls the pext
  // functions on every machine, so they must give the right attacks without BMI2 too.
  if (!pext_available()) GTEST_SKIP() << "no BMI2 here: only the magic lookup was compared";
}

TEST(StrongBitboard, LeapersAndPawns) {
  for (int s = 0; s < 64; ++s) {
    // The King leaps like a chess knight here, and the eight neighbouring squares belong to the
    // Mann.
    EXPECT_EQ(king_attacks(s), walk(s, 0, {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}, false));
    EXPECT_EQ(mann_attacks(s), walk(s, 0, {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}, false));
    // A full board must not change the King's attacks, since a leap cannot be blocked.
    EXPECT_EQ(piece_attacks(King, s, ~Bitboard{0}), king_attacks(s));
    // A pawn attacks only diagonally forward: a White one on a4 (24) covers just b5 (33), as the
    // other step leaves the board.
    EXPECT_EQ(pawn_attacks(White, s), rank_of_square(s) == 7 ? 0 : walk(s, 0, {{-1, 1}, {1, 1}}, false));
    EXPECT_EQ(pawn_attacks(Black, s), rank_of_square(s) == 0 ? 0 : walk(s, 0, {{-1, -1}, {1, -1}}, false));
  }
}

TEST(StrongBitboard, BetweenAndLine) {
  // Squares count along the ranks from a1, rank times 8 plus file, so c2 is 8 + 2 = 10.
  const int a1 = 0, b2 = 9, c3 = 18, h8 = 63, e1 = 4, e8 = 60, b1 = 1, c2 = 10;
  // The line runs through both squares, while the squares between leave out both ends.
  EXPECT_EQ(between_bb(a1, h8), line_bb(a1, h8) & ~(square_bb(a1) | square_bb(h8)));
  EXPECT_EQ(between_bb(a1, c3), square_bb(b2));
  EXPECT_EQ(between_bb(a1, b2), 0u);
  EXPECT_EQ(between_bb(e1, e8), file_bb(4) & ~(rank_bb(0) | rank_bb(7)));
  // A line reaches from edge to edge, so any two squares of a diagonal name the same one.
  EXPECT_EQ(line_bb(b2, c3), line_bb(a1, h8));
  EXPECT_EQ(line_bb(e1, b2), 0u);  // not on one line
  EXPECT_EQ(between_bb(a1, c2), 0u);  // a knight's leap apart
  Bitboard diagonal = 0;  // b1 to h7
  // Adding 9 goes one file right and one rank up: 1, 10, 19 and so on to 55, which is h7.
  for (int k = 0; k < 7; ++k) diagonal |= square_bb(b1 + 9 * k);
  EXPECT_EQ(line_bb(b1, c2), diagonal);
}

}  // namespace
