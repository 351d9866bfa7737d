// The direction table and square_attacked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::setup;

// Checks the direction table, which gives for a difference of two squares the pieces that cover it
// and the step toward it, and square_attacked. Squares are numbered rank * 16 + file, so e4 is 3 *
// 16 + 4 = 52. Both parts start from hand-written cases and go on to a wide comparison with rules
// worked out here from rank and file distances. The table tests call init_directions before
// reading the table, and the attack tests call setup first, because square_attacked and
// scan_attacked both look at the global position.
int sq(const char* name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }

// Each comparison yields 0 or 1, so -5 gives 0 - 1 = -1, and 0 stays 0, which keeps the rank or
// file fixed when walking a straight line.
int sign(int v) { return (v > 0) - (v < 0); }

// ---------------------------------------------------------------------------
// Direction table.

struct DirectionCase {
  // Target square minus the piece's square; the sign matters for the step but not for the mask.
  int difference;
  // One bit, 1 << type, for each piece type that covers the difference: 52 is 4 + 16 + 32 for
  // Mann, Rook and Queen.
  int mask;
  // What to add to the piece's square to move one square toward the target; for a King's leap it
  // is the whole difference, and 0 where nothing covers it.
  int step;
};

class DirectionEntries : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionEntries, MaskAndStep) {
  init_directions();
  const DirectionCase& d = GetParam();
  EXPECT_EQ(direction(d.difference).mask, d.mask) << "difference " << d.difference;
  EXPECT_EQ(direction(d.difference).step, d.step) << "difference " << d.difference;
}

// Worked example: -119 is -7 * 16 - 7, from h8 down to a1, so the mask is Bishop + Queen (8 + 32 =
// 40) and the step is -17. By contrast 3 * 16 + 1 is three ranks and one file, which no piece
// covers.
INSTANTIATE_TEST_SUITE_P(
    Differences, DirectionEntries,
    ::testing::Values(DirectionCase{0, 0, 0},
                      // two squares along a rank: Rook and Queen only, never the King
                      // (castling's displacement is no King move in the table)
                      DirectionCase{2, 48, 1}, DirectionCase{-2, 48, -1},
                      // one orthogonal step: Mann + Rook + Queen
                      DirectionCase{1, 52, 1}, DirectionCase{-1, 52, -1}, DirectionCase{16, 52, 16},
                      DirectionCase{-16, 52, -16},
                      // one diagonal step: Mann + Bishop + Queen
                      DirectionCase{15, 44, 15}, DirectionCase{17, 44, 17}, DirectionCase{-15, 44, -15},
                      DirectionCase{-17, 44, -17},
                      // longer orthogonal and diagonal distances
                      DirectionCase{7, 48, 1}, DirectionCase{-112, 48, -16}, DirectionCase{48, 48, 16},
                      DirectionCase{-119, 40, -17}, DirectionCase{119, 40, 17}, DirectionCase{105, 40, 15},
                      DirectionCase{-30, 40, -15}, DirectionCase{34, 40, 17},
                      // the King's leaps
                      DirectionCase{31, 64, 31}, DirectionCase{33, 64, 33}, DirectionCase{18, 64, 18},
                      DirectionCase{14, 64, 14}, DirectionCase{-14, 64, -14}, DirectionCase{-18, 64, -18},
                      DirectionCase{-31, 64, -31}, DirectionCase{-33, 64, -33},
                      // nothing covers these
                      DirectionCase{3 * 16 + 1, 0, 0}, DirectionCase{8, 0, 0}, DirectionCase{-9, 0, 0},
                      DirectionCase{20, 0, 0}, DirectionCase{35, 0, 0}, DirectionCase{-100, 0, 0},
                      DirectionCase{127, 0, 0}, DirectionCase{-127, 0, 0}),
    [](const auto& info) {
      const int difference = info.param.difference;
      // The sign is spelled out because a gtest parameter name may hold only letters, digits and
      // underscores, and 16 and -16 should still read differently.
      return testing::case_name(info.index, (difference < 0 ? "minus " : "") + std::to_string(std::abs(difference)));
    });

// Every entry against the geometry of the board: which pieces cover a file and
// rank displacement in one move on an empty board, and the unit step toward it.
TEST(DirectionTable, AgreesWithTheGeometryForEveryDifference) {
  init_directions();
  // File displacements span 15 values, fewer than 16, so no two (dr, df) pairs give the same
  // difference. The loops therefore collect 15 * 15 = 225 of the 256 values from -128 to 127, and
  // the second loop checks the other 31.
  std::set<int> seen;
  for (int dr = -7; dr <= 7; ++dr)
    for (int df = -7; df <= 7; ++df) {
      const int d = dr * 16 + df;
      seen.insert(d);
      const int adr = std::abs(dr), adf = std::abs(df);
      int mask = 0;
      int step = 0;
      if (d != 0 && adr <= 1 && adf <= 1) mask |= 1 << Mann;
      if (d != 0 && (dr == 0 || df == 0)) mask |= (1 << Rook) | (1 << Queen);
      if (d != 0 && adr == adf) mask |= (1 << Bishop) | (1 << Queen);
      if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) mask |= 1 << King;
      // The Queen bit is set on each line a Rook or Bishop covers, and the Mann's neighbours lie
      // on those lines too, so this one test gives the step for all four types.
      if (mask & (1 << Queen)) step = sign(dr) * 16 + sign(df);
      // A leap has no squares in between: dr 1 and df -2 give 14 for both difference and step.
      // Such a displacement is neither straight nor diagonal, so this does not overwrite a Queen
      // step.
      if (mask & (1 << King)) step = d;
      EXPECT_EQ(direction(d).mask, mask) << "rank " << dr << " file " << df;
      EXPECT_EQ(direction(d).step, step) << "rank " << dr << " file " << df;
    }
  // Differences that no two squares of the board have stay empty.
  for (int d = -128; d < 128; ++d)
    if (!seen.count(d)) {
      EXPECT_EQ(direction(d).mask, 0) << d;
      EXPECT_EQ(direction(d).step, 0) << d;
    }
  // Pawn captures depend on colour, so the table leaves the Pawn out. This loop reads the raw
  // entries, without going through direction().
  for (const DirectionEntry& entry : DirectionTable) EXPECT_EQ(entry.mask & 3, 0) << "Pawn bit or bit 0 set";
}

TEST(DirectionTable, RebuiltFromScratch) {
  // Junk in each entry shows that init_directions also clears the entries nothing covers, such as
  // difference 20, and does not rely on a table that starts out zeroed.
  DirectionTable.fill({7, 7});
  init_directions();
  EXPECT_EQ(direction(0).mask, 0);
  EXPECT_EQ(direction(1).mask, 52);
  EXPECT_EQ(direction(20).mask, 0);
  EXPECT_EQ(DirectionTable[0].mask, 0);
}

// ---------------------------------------------------------------------------
// square_attacked on chosen squares.

struct AttackCase {
  const char* fen;
  // The colour the square is tested for; only pieces of the other colour count as attackers.
  int defender;
  const char* square;
  int attacked;
};

class SquareAttacked : public ::testing::TestWithParam<AttackCase> {};

TEST_P(SquareAttacked, Case) {
  const AttackCase& a = GetParam();
  setup(a.fen);
  // The expected value is compared as an int, so square_attacked has to return exactly 1 or 0, not
  // just something nonzero.
  EXPECT_EQ(square_attacked(a.defender, sq(a.square)), a.attacked)
      << a.fen << ", square " << a.square << ", defender " << (a.defender == White ? "White" : "Black");
}

// Two cases in numbers: the Queen on a1 (0) reaches h8 (119) in seven steps of 17, and d4 is 51 =
// 3 * 17, so a piece there blocks her. For the wrap-around cases, h4 is 55 and a5 is 64; they
// differ by 9, which is no pawn capture of 15 or 17.
INSTANTIATE_TEST_SUITE_P(
    Pieces, SquareAttacked,
    ::testing::Values(
        // Rook: along rank and file; a piece of either colour blocks, and is itself attacked
        AttackCase{"4k3/8/8/8/r7/8/8/4K3 w - - 0 1", White, "h4", 1},
        AttackCase{"4k3/8/8/8/r7/8/8/4K3 w - - 0 1", White, "a1", 1},
        AttackCase{"4k3/8/8/8/r7/8/8/4K3 w - - 0 1", White, "b5", 0},
        AttackCase{"4k3/8/8/8/r7/8/8/4K3 w - - 0 1", Black, "h4", 0},  // own pieces do not count
        AttackCase{"4k3/8/8/8/r2P4/8/8/4K3 w - - 0 1", White, "c4", 1},
        AttackCase{"4k3/8/8/8/r2P4/8/8/4K3 w - - 0 1", White, "d4", 1},
        AttackCase{"4k3/8/8/8/r2P4/8/8/4K3 w - - 0 1", White, "e4", 0},
        AttackCase{"4k3/8/8/8/r2p4/8/8/4K3 w - - 0 1", White, "h4", 0},
        AttackCase{"4k3/8/8/8/R7/8/8/4K3 w - - 0 1", Black, "h4", 1},
        // Bishop
        AttackCase{"4k3/8/2b5/8/8/8/8/4K3 w - - 0 1", White, "h1", 1},
        AttackCase{"4k3/8/2b5/8/8/8/8/4K3 w - - 0 1", White, "a4", 1},
        AttackCase{"4k3/8/2b5/8/8/8/8/4K3 w - - 0 1", White, "c1", 0},
        AttackCase{"4k3/8/2b5/8/8/5P2/8/4K3 w - - 0 1", White, "g2", 0},
        AttackCase{"4k3/8/2b5/8/8/5P2/8/4K3 w - - 0 1", White, "f3", 1},
        // Queen a1 sees h8 down the long diagonal until something stands on d4
        AttackCase{"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", Black, "h8", 1},
        AttackCase{"4k3/8/8/8/3P4/8/8/Q3K3 w - - 0 1", Black, "h8", 0},
        AttackCase{"4k3/8/8/8/3p4/8/8/Q3K3 w - - 0 1", Black, "h8", 0},
        AttackCase{"4k3/8/8/8/3p4/8/8/Q3K3 w - - 0 1", Black, "d4", 1},
        AttackCase{"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", Black, "a8", 1},
        AttackCase{"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", Black, "b3", 0},
        // Black pawn on e5: attacks d4 and f4 (s + 15, s + 17 for a White square s) only
        AttackCase{"k7/8/8/4p3/8/8/8/7K w - - 0 1", White, "d4", 1},
        AttackCase{"k7/8/8/4p3/8/8/8/7K w - - 0 1", White, "f4", 1},
        AttackCase{"k7/8/8/4p3/8/8/8/7K w - - 0 1", White, "e4", 0},
        AttackCase{"k7/8/8/4p3/8/8/8/7K w - - 0 1", White, "d6", 0},  // the pawn stands on s - 15
        AttackCase{"k7/8/8/4p3/8/8/8/7K w - - 0 1", White, "f6", 0},  // and on s - 17
        AttackCase{"k7/8/8/4p3/8/8/8/7K w - - 0 1", Black, "d4", 0},  // own pawn
        // White pawn on e4: attacks d5 and f5 only
        AttackCase{"k7/8/8/8/4P3/8/8/7K w - - 0 1", Black, "d5", 1},
        AttackCase{"k7/8/8/8/4P3/8/8/7K w - - 0 1", Black, "f5", 1},
        AttackCase{"k7/8/8/8/4P3/8/8/7K w - - 0 1", Black, "d3", 0},
        AttackCase{"k7/8/8/8/4P3/8/8/7K w - - 0 1", Black, "f3", 0},
        AttackCase{"k7/8/8/8/4P3/8/8/7K w - - 0 1", Black, "e5", 0},
        // no wrap-around between the a- and h-files
        AttackCase{"4k3/8/8/8/7P/8/8/4K3 w - - 0 1", Black, "a5", 0},
        AttackCase{"4k3/8/8/p7/8/8/8/4K3 w - - 0 1", White, "h4", 0},
        AttackCase{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Black, "h2", 0},
        AttackCase{"4k3/8/8/8/8/8/7M/4K3 w - - 0 1", Black, "a3", 0},
        // the Kings themselves attack with their leaps
        AttackCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", White, "d6", 1},
        AttackCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", White, "d7", 0},
        AttackCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", Black, "g2", 1}),
    [](const auto& info) {
      return testing::case_name(info.index, std::string(info.param.square) + (info.param.defender == White ? " white" : " black") + " " + info.param.fen);
    });

// The Mann steps to the eight neighbours, the King leaps like a knight; squares
// around e4 are checked against those patterns (Black's King on a8 reaches none of them).
struct PatternCase {
  const char* fen;
  // The complete set within the tested box; a square left out of it is expected to be not
  // attacked.
  std::set<std::string> attacked;
};

class AttackPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(AttackPattern, AroundE4) {
  setup(GetParam().fen);
  // Files c to g and ranks 2 to 6, the 5 by 5 box centred on e4. A leap goes at most two squares
  // in either direction, so the box holds all targets of both pieces.
  for (int file = 2; file <= 6; ++file)
    for (int rank = 1; rank <= 5; ++rank) {
      const std::string name{static_cast<char>('a' + file), static_cast<char>('1' + rank)};
      // The attacker itself stands here.
      if (name == "e4") continue;
      const int expected = GetParam().attacked.count(name) ? 1 : 0;
      EXPECT_EQ(square_attacked(White, make_square(file, rank)), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steppers, AttackPattern,
    ::testing::Values(PatternCase{"k7/8/8/8/4m3/8/8/7K w - - 0 1", {"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"}},
                      PatternCase{"8/8/8/8/4k3/8/8/7K w - - 0 1", {"c3", "c5", "d2", "d6", "f2", "f6", "g3", "g5"}}),
    [](const auto& info) { return testing::case_name(info.index, info.param.fen); });

// b1 is free of attack while the pawn stands on b7. After b7b8q the Queen sees down the emptied
// b-file to b1 and along the diagonal to h2, but not a6, which is a knight's leap from b8.
TEST(SquareAttacked, PromotedPawnAttacksAsItsNewType) {
  setup("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(square_attacked(Black, sq("b1")), 0);
  MoveList list;
  // last is the index of the final move, so -1 marks an empty list.
  list.last = -1;
  generate_moves(White, list);
  for (int i = 0; i <= list.last; ++i)
    if (move_text(list.moves[i]) == "b7b8q") make_move(White, list.moves[i]);
  ASSERT_EQ(Board[sq("b8")].type, Queen);
  // The new Queen sits in a slot from 8 up, where the pawns are kept, so an answer based on the
  // slot number instead of the piece's type would be wrong.
  ASSERT_GE(Board[sq("b8")].slot, 8);
  EXPECT_EQ(square_attacked(Black, sq("b1")), 1);
  EXPECT_EQ(square_attacked(Black, sq("h2")), 1);
  EXPECT_EQ(square_attacked(Black, sq("a6")), 0);
}

// ---------------------------------------------------------------------------
// square_attacked against a plain board scan, on every square of every position
// two plies deep from a few positions.

bool scan_attacked(int defender, int s) {
  // Reads only Board, not the direction table or PieceList, so a fault in either cannot hide by
  // affecting both sides of the comparison.
  const int attacker = OpponentOf[defender];
  for (int a = 0; a < 128; ++a) {
    if (!on_board(a) || Board[a].color != attacker) continue;
    // Measured from the attacker to the target, so a White pawn's capture has dr = 1 and a Black
    // pawn's has dr = -1.
    const int dr = rank_of(s) - rank_of(a), df = file_of(s) - file_of(a);
    const int adr = std::abs(dr), adf = std::abs(df);
    switch (Board[a].type) {
      case Pawn:
        if (adf == 1 && dr == (attacker == White ? 1 : -1)) return true;
        break;
      case Mann:
        if (adr <= 1 && adf <= 1 && (adr | adf)) return true;
        break;
      case King:
        if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) return true;
        break;
      default: {
        const int type = Board[a].type;
        // Exactly one of the two is zero; with both zero the piece stands on s itself and attacks
        // nothing there.
        const bool straight = (dr == 0) != (df == 0);
        const bool diagonal = adr == adf && adr != 0;
        if (!((straight && (type == Rook || type == Queen)) || (diagonal && (type == Bishop || type == Queen)))) break;
        int r = rank_of(a) + sign(dr), f = file_of(a) + sign(df);
        bool clear = true;
        // The walk starts one step beyond the attacker and stops before s, so a piece on s does
        // not block. It ends only because the line test above guarantees that these steps land on
        // s; without that test the loop could run past it.
        while (make_square(f, r) != s) {
          if (Board[make_square(f, r)].type != Empty) clear = false;
          r += sign(dr);
          f += sign(df);
        }
        if (clear) return true;
      }
    }
  }
  return false;
}

// Tests 64 squares for both colours and returns the number of disagreements. Only the first three
// are reported for a position, so that one broken rule does not flood the output.
int compare_all_squares(const std::string& where) {
  int mismatches = 0;
  for (int s = 0; s < 128; ++s)
    for (int c : {White, Black})
      if (on_board(s) && square_attacked(c, s) != (scan_attacked(c, s) ? 1 : 0)) {
        if (++mismatches <= 3)
          ADD_FAILURE() << where << ": square " << s << " defender " << c << " engine " << square_attacked(c, s);
      }
  return mismatches;
}

class AttackScan : public ::testing::TestWithParam<const char*> {};

TEST_P(AttackScan, AgreesOnEverySquare) {
  const int side = setup(GetParam());
  int mismatches = compare_all_squares(GetParam());
  MoveList first;
  first.last = -1;
  generate_moves(side, first);
  // The mismatch test stops the search at the first position that disagrees; the moves made so far
  // are still taken back on the way out.
  for (int i = 0; i <= first.last && mismatches == 0; ++i) {
    // The copy is taken before make_move and written back after unmake_move, so the next move
    // starts from the same state block. The inner loop does the same with its own copy, and the
    // second move has to be undone before the first.
    const GameStateBlock saved = GameState;
    make_move(side, first.moves[i]);
    mismatches += compare_all_squares(move_text(first.moves[i]));
    MoveList second;
    second.last = -1;
    generate_moves(OpponentOf[side], second);
    for (int j = 0; j <= second.last && mismatches == 0; ++j) {
      const GameStateBlock saved2 = GameState;
      make_move(OpponentOf[side], second.moves[j]);
      mismatches += compare_all_squares(move_text(first.moves[i]) + " " + move_text(second.moves[j]));
      unmake_move(OpponentOf[side], second.moves[j]);
      GameState = saved2;
    }
    unmake_move(side, first.moves[i]);
    GameState = saved;
  }
  EXPECT_EQ(mismatches, 0);
}

// The start position, a middlegame, a position with an en-passant square and a pawn of each side
// one step from promotion, and an ending of Kings and Manns with Black to move.
INSTANTIATE_TEST_SUITE_P(Positions, AttackScan,
                         ::testing::Values("rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1",
                                           "r1b1k2r/pp1m1ppp/2p1pm2/q2p4/1b1P4/2MBPM2/PPQ2PPP/R1B1K2R w KQkq - 0 1",
                                           "4k3/1P4p1/2m5/3Pp3/1Q2pP2/6b1/1p2R1P1/R3K3 w Q e6 0 1",
                                           "8/2k5/8/3M4/3m4/8/5K2/8 b - - 0 1"),
    [](const auto& info) { return testing::case_name(info.index, info.param); });

}  // namespace
}  // namespace tarvok
