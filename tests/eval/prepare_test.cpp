/*
 * Checks what prepare_search does to the global tables before a search: it ages the history, moves
 * the game phase on, adjusts the base piece-square table for that phase and builds the working
 * table from it. Each test sets up a position or resets the engine, then overrides ply, material
 * or the engine's colour in the globals, calls prepare_search and reads the tables back. The order
 * matters, since phase changes alter PieceSquareBase in place and are applied once per game. The
 * working table adds SquareBonus, which depends on the enemy King, enemy pawns and enemy moves, to
 * the base values of Mann to Queen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string>

#include "movegen/history.h"
#include "control/settings.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "position/fen.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::square;

// Counts steps in which a diagonal step costs the same as a straight one, so the larger of the
// file and rank gaps decides: a1 to b3 is max(1, 2) = 2.
int distance(int a, int b) {
  const int df = std::abs(file_of(a) - file_of(b));
  const int dr = std::abs(rank_of(a) - rank_of(b));
  return std::max(df, dr);
}

// Two squares on the board are at most 7 apart, so there the result runs from 8 on the King's own
// square down to 1.
int proximity(int q, int king) { return std::max(0, 8 - distance(q, king)); }

// Rows are colour, type, square. The numbers are b1, g1, b8, g8 for the Manns and c1, f1, c8, f8
// for the Bishops.
constexpr int HomeAdjustedSquares[][3] = {
    {White, Mann, 1},   {White, Mann, 6},   {Black, Mann, 113},   {Black, Mann, 118},
    {White, Bishop, 2}, {White, Bishop, 5}, {Black, Bishop, 114}, {Black, Bishop, 117},
};

bool home_adjusted(int color, int type, int q) {
  for (const auto& h : HomeAdjustedSquares)
    if (h[0] == color && h[1] == type && h[2] == q) return true;
  return false;
}

// Ageing divides by 16 and drops the remainder, so 15 becomes 0 and 47 becomes 2. The largest int
// and the last entry of the table are covered as well.
TEST(PrepareSearch, HistoryAgesBySixteen) {
  testing::reset_engine();
  const int values[][2] = {{0, 0}, {15, 0}, {16, 1}, {17, 1}, {47, 2}, {1 << 30, 1 << 26}, {INT_MAX, INT_MAX >> 4}};
  int i = 0;
  for (const auto& v : values) HistoryTable[i++][7] = v[0];
  HistoryTable[63][63] = 4096;
  prepare_search();
  i = 0;
  for (const auto& v : values) EXPECT_EQ(HistoryTable[i++][7], v[1]) << v[0];
  EXPECT_EQ(HistoryTable[63][63], 256);
}

TEST(PrepareSearch, MiddleGameDoublesTheQueenTablesOnce) {
  testing::setup("3Q4/8/8/8/1k6/8/8/3qK3 w - - 0 1");
  // Set by hand to keep both sides above the endgame limit of 1500; otherwise the phase would run
  // on past 1 and the King rows would change too.
  GameState.material = {0, 3900, 3900};
  // A copy, because the doubling happens in PieceSquareBase itself and the old values are needed
  // for the comparison.
  const PieceSquareTable before = PieceSquareBase;
  ASSERT_EQ(PieceSquareBase[White][Queen][square("d8")], 20);

  GameState.ply = 20;
  prepare_search();
  EXPECT_EQ(game_phase, 0) << "ply 20 is still the opening";
  EXPECT_EQ(PieceSquareBase[White][Queen][square("d8")], 20);

  GameState.ply = 21;
  prepare_search();
  EXPECT_EQ(game_phase, 1);
  EXPECT_EQ(PieceSquareBase[White][Queen][square("d8")], 40);
  EXPECT_EQ(PieceSquareBase[Black][Queen][square("d1")], 40);
  // Nothing but the Queen rows may change, and those for both colours and on every square, whether
  // or not a Queen stands there.
  for (int color : {White, Black})
    for (int type = Pawn; type <= King; ++type)
      for (int q = 0; q < BoardSize; ++q) {
        if (!on_board(q)) continue;
        const int factor = type == Queen ? 2 : 1;
        ASSERT_EQ(PieceSquareBase[color][type][q], factor * before[color][type][q])
            << "colour " << color << " type " << type << " square " << q;
      }
  EXPECT_EQ(PieceSquare[White][Queen][square("d8")], 40 + SquareBonus[White][square("d8")]);
  EXPECT_EQ(PieceValue, OpeningPieceValue);

  // The doubling belongs to the step from phase 0 to 1, not to being in phase 1. Repeated on each
  // call, it would give 80 here.
  GameState.ply = 22;
  prepare_search();
  EXPECT_EQ(PieceSquareBase[White][Queen][square("d8")], 40) << "doubled once only";
}

struct MaterialCase {
  int white, black;
  int computer;
  int phase;
};

// The cases sit on both sides of each limit. Phase 2 needs both sides below 1500. Phase 3 needs at
// least 500 for the engine and less than 300 for its opponent, so 500 against 299 gives 3 when the
// engine plays White but 2 when it plays Black.
TEST(PrepareSearch, PhaseSwitchesByMaterial) {
  const MaterialCase cases[] = {
      {1499, 1499, Black, 2}, {1500, 1499, Black, 0}, {1499, 1500, Black, 0}, {3900, 3900, Black, 0},
      {299, 500, Black, 3},   {299, 499, Black, 2},   {300, 500, Black, 2},   {500, 299, White, 3},
      {500, 299, Black, 2},   {299, 1600, Black, 3},  {1600, 299, Black, 0},
  };
  for (const MaterialCase& c : cases) {
    // Needed for each case, as the phase reached by the previous one would otherwise carry over.
    testing::reset_engine();
    computer_side = c.computer;
    GameState.material = {0, c.white, c.black};
    prepare_search();
    EXPECT_EQ(game_phase, c.phase) << c.white << " against " << c.black << ", engine plays " << c.computer;
    // The values follow the material, not the phase: with 299 against 1600 the engine is in phase
    // 3 yet still uses the opening values.
    const bool endgame = c.white < 1500 && c.black < 1500;
    EXPECT_EQ(PieceValue, endgame ? EndgamePieceValue : OpeningPieceValue);
  }
}

TEST(PrepareSearch, EndgameKingSeeksTheCentre) {
  testing::reset_engine();
  GameState.material = {0, 1499, 1499};
  prepare_search();
  ASSERT_EQ(game_phase, 2);
  EXPECT_EQ(PieceSquareBase[White][King][square("d4")], 20);
  EXPECT_EQ(PieceSquareBase[White][King][square("a1")], 1);
  EXPECT_EQ(PieceSquareBase[White][King][square("h8")], 1);
  EXPECT_EQ(PieceSquareBase[White][King][square("e1")], 5);
  EXPECT_EQ(PieceSquareBase[White][King][square("b3")], 6);
  EXPECT_EQ(PieceSquareBase[Black][King][square("e5")], 20);
  EXPECT_EQ(PieceSquareBase[Black][King][square("a8")], 1);
  EXPECT_EQ(PieceSquareBase[Black][King][square("d8")], 5);
  // Each King entry is the product of its rank and file weights: d4 gives 4 * 5 = 20, b3 gives 3 *
  // 2 = 6. Black's entries are read at 119 minus the square.
  const int rank_weight[8] = {1, 2, 3, 4, 4, 3, 2, 1};
  const int file_weight[8] = {1, 2, 3, 5, 5, 3, 2, 1};
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      EXPECT_EQ(PieceSquareBase[White][King][make_square(f, r)], rank_weight[r] * file_weight[f]);
      EXPECT_EQ(PieceSquareBase[Black][King][119 - make_square(f, r)], rank_weight[r] * file_weight[f]);
    }
  EXPECT_EQ(PieceValue, (std::array<int, 7>{0, 130, 350, 370, 530, 1200, 1000}));
  // The working table takes the King rows over unadjusted.
  EXPECT_EQ(PieceSquare[White][King][square("d4")], 20);

  // Once in the endgame the King rows are not rebuilt again.
  PieceSquareBase[White][King][square("d4")] = 99;
  prepare_search();
  EXPECT_EQ(PieceSquareBase[White][King][square("d4")], 99);
}

// One call must pass through all phases from 0 to 3 and apply the effect of each: ply 30 doubles
// the Queen rows, 1000 against 200 brings the endgame King rows and values, and White's lead as
// the engine's side brings phase 3.
TEST(PrepareSearch, SeveralSwitchesInOneCall) {
  testing::reset_engine();
  GameState.ply = 30;
  GameState.material = {0, 1000, 200};
  computer_side = White;
  const int queen_d8 = PieceSquareBase[White][Queen][square("d8")];
  prepare_search();
  EXPECT_EQ(game_phase, 3);
  EXPECT_EQ(PieceSquareBase[White][Queen][square("d8")], 2 * queen_d8);
  EXPECT_EQ(PieceSquareBase[White][King][square("d4")], 20);
  EXPECT_EQ(PieceValue, EndgamePieceValue);
}

TEST(PrepareSearch, MatingPhaseStillBuildsTheWorkingTable) {
  testing::reset_engine();
  GameState.material = {0, 299, 500};
  computer_side = Black;
  // The filler shows any entry that prepare_search fails to write in phase 3.
  for (auto& by_type : PieceSquare)
    for (auto& row : by_type) row.fill(-777);
  prepare_search();
  ASSERT_EQ(game_phase, 3);
  for (int color : {White, Black})
    for (int q = 0; q < BoardSize; ++q) {
      if (!on_board(q)) continue;
      EXPECT_EQ(PieceSquare[color][Pawn][q], PieceSquareBase[color][Pawn][q]);
      EXPECT_EQ(PieceSquare[color][Rook][q], PieceSquareBase[color][Rook][q] + SquareBonus[color][q]);
    }
}

// From the start position White's Mann on b1 has base 0 and bonus 1, as the King on e8 is 7 steps
// away, so the opening entry is 0 + 1 - 5 = -4. Pawns and Kings get no bonus at all.
TEST(PrepareSearch, OpeningMarksDownUndevelopedMannsAndBishops) {
  testing::reset_engine();
  prepare_search();
  ASSERT_EQ(game_phase, 0);
  for (int color : {White, Black})
    for (int type = Pawn; type <= King; ++type)
      for (int q = 0; q < BoardSize; ++q) {
        if (!on_board(q)) continue;
        int expected = PieceSquareBase[color][type][q];
        if (type >= Mann && type <= Queen) expected += SquareBonus[color][q];
        if (home_adjusted(color, type, q)) expected -= 5;
        ASSERT_EQ(PieceSquare[color][type][q], expected) << "colour " << color << " type " << type << " square " << q;
      }

  // In the middle game the home squares are not marked down.
  GameState.ply = 21;
  prepare_search();
  ASSERT_EQ(game_phase, 1);
  EXPECT_EQ(PieceSquare[White][Mann][square("b1")], PieceSquareBase[White][Mann][square("b1")] + SquareBonus[White][square("b1")]);
  EXPECT_EQ(PieceSquare[Black][Bishop][square("f8")],
            PieceSquareBase[Black][Bishop][square("f8")] + SquareBonus[Black][square("f8")]);
}

TEST(PrepareSearch, SquareBonusNearTheEnemyKingAndUnderEnemyPawns) {
  // Only King and pawn moves, which control nothing: the bonus is proximity and pawn cover.
  testing::setup("7k/8/8/2p1p3/8/8/P7/K7 w - - 0 1");
  prepare_search();
  const int white_king = square("a1");
  const int black_king = square("h8");
  EXPECT_EQ(SquareBonus[White][square("h8")], 8);
  EXPECT_EQ(SquareBonus[White][square("g7")], 7);
  EXPECT_EQ(SquareBonus[White][square("a1")], 1);
  EXPECT_EQ(SquareBonus[White][square("d4")], 4 - 20) << "covered by the pawns on c5 and e5";
  EXPECT_EQ(SquareBonus[White][square("b4")], 2 - 10);
  EXPECT_EQ(SquareBonus[White][square("f4")], 4 - 10);
  EXPECT_EQ(SquareBonus[White][square("d5")], 4);
  EXPECT_EQ(SquareBonus[Black][square("b3")], 6 - 10) << "covered by the pawn on a2";
  EXPECT_EQ(SquareBonus[Black][square("a3")], 6);
  EXPECT_EQ(SquareBonus[Black][square("d4")], 5) << "a side's own pawns do not lower its bonus";
  // From a2, square 16, the capture towards the missing file would land on 16 + 16 - 1 = 31, which
  // is off the board and must not be charged.
  EXPECT_EQ(SquareBonus[Black][31], 0) << "the a-pawn covers nothing beyond the a-file edge";
  for (int q = 0; q < BoardSize; ++q) {
    if (!on_board(q)) continue;
    // Each covering pawn costs 10, so the two pawns that both cover d4 cost 20 there.
    const int cover = (q == square("d4") ? 2 : 0) + (q == square("b4") || q == square("f4") ? 1 : 0);
    EXPECT_EQ(SquareBonus[White][q], proximity(q, black_king) - 10 * cover) << q;
    EXPECT_EQ(SquareBonus[Black][q], proximity(q, white_king) - 10 * (q == square("b3") ? 1 : 0)) << q;
  }
}

struct ControlCase {
  std::string fen;
  std::string destination;
  int weight;
};

// The weight belongs to the moving piece: 5 for a Mann or Bishop, 2 for a Rook, 1 for a Queen,
// none for a Pawn or King. In the first case d5 is 4 steps from a1, so Black's bonus is 8 - 4 - 5
// = -1.
TEST(PrepareSearch, EnemyMovesLowerTheBonusByPieceType) {
  // White King a1, one White piece on d4, Black King h7; the bonus of Black at a square White can reach.
  const ControlCase cases[] = {
      {"8/7k/8/8/3M4/8/8/K7 w - - 0 1", "d5", 5},
      {"8/7k/8/8/3B4/8/8/K7 w - - 0 1", "e5", 5},
      {"8/7k/8/8/3R4/8/8/K7 w - - 0 1", "d5", 2},
      {"8/7k/8/8/3Q4/8/8/K7 w - - 0 1", "d5", 1},
      {"8/7k/8/8/3P4/8/8/K7 w - - 0 1", "d5", 0},
      {"8/7k/8/8/3K4/8/8/8 w - - 0 1", "e6", 0},
  };
  for (const ControlCase& c : cases) {
    testing::setup(c.fen);
    prepare_search();
    const int q = square(c.destination);
    // Slot 0 of a side's piece list holds its King, which stands on d4 instead of a1 in the last
    // case.
    EXPECT_EQ(SquareBonus[Black][q], proximity(q, PieceList[White][0]) - c.weight) << c.fen;
  }

  // A Rook on a1 reaches ten squares, each 2 lower; the far corner goes below zero.
  testing::setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  prepare_search();
  // Proximity counts from the King on e1, not from the Rook: a5 is 4 steps away, giving 4 - 2. b2
  // is not reached by the Rook and keeps its full 5.
  EXPECT_EQ(SquareBonus[Black][square("a5")], 4 - 2);
  EXPECT_EQ(SquareBonus[Black][square("a8")], 1 - 2);
  EXPECT_EQ(SquareBonus[Black][square("d1")], 7 - 2);
  EXPECT_EQ(SquareBonus[Black][square("b2")], 5);
}

// Rebuilds bonus and working table independently and compares every square. The charge is per
// move, so two Manns that can reach the same square take 10 off it.
TEST(PrepareSearch, EveryLegalMoveOfEachSideCounts) {
  const std::string fens[] = {
      StartFen,
      "r1b1k2r/ppp2ppp/2m5/3pp3/1b1PP1q1/2M2M2/PPP2PPP/R1BQKB1R w KQkq - 0 6",
      "4k3/1P4P1/8/2q5/3Pp3/8/6p1/R3K2R b KQ d3 0 30",
  };
  constexpr int weight[7] = {0, 0, 5, 5, 2, 1, 0};
  for (const std::string& fen : fens) {
    testing::setup(fen);
    prepare_search();
    for (int c : {White, Black}) {
      const int o = OpponentOf[c];
      int expected[BoardSize];
      for (int q = 0; q < BoardSize; ++q) expected[q] = proximity(q, PieceList[o][0]);
      for (int q = 0; q < BoardSize; ++q)
        if (on_board(q) && Board[q].type == Pawn && Board[q].color == o)
          for (int d : {-1, 1})
            if (on_board(q + d)) expected[q + ForwardStep[o] + d] -= 10;
      MoveList list;
      // -1 means an empty list; last is the index of the final move, hence the <= in the loop
      // below.
      list.last = -1;
      // One of the two passes generates for the side that is not to move, since both sides'
      // bonuses need the opponent's moves.
      generate_moves(o, list);
      ASSERT_GE(list.last, 0);
      for (int i = 0; i <= list.last; ++i) expected[list.moves[i].to] -= weight[list.moves[i].type];
      for (int q = 0; q < BoardSize; ++q) {
        if (!on_board(q)) continue;
        ASSERT_EQ(SquareBonus[c][q], expected[q]) << fen << ": colour " << c << " square " << q;
        for (int type = Pawn; type <= King; ++type) {
          int table = PieceSquareBase[c][type][q];
          if (type >= Mann && type <= Queen) table += SquareBonus[c][q];
          // The deduction for home squares applies in phase 0 only, and the phase depends on the
          // position loaded.
          if (game_phase == 0 && home_adjusted(c, type, q)) table -= 5;
          ASSERT_EQ(PieceSquare[c][type][q], table) << fen << ": colour " << c << " type " << type << " square " << q;
        }
      }
    }
  }
}

TEST(PrepareSearch, LeavesThePositionAsItFoundIt) {
  testing::setup("r1b1k2r/ppp2ppp/2m5/3pp3/1b1PP1q1/2M2M2/PPP2PPP/R1BQKB1R w KQkq - 0 6");
  // Non-zero scores, so that clearing them would not go unnoticed as it would with zeros.
  GameState.positional = {0, 13, -4};
  const PositionSnapshot before = take_snapshot();
  prepare_search();
  EXPECT_TRUE(take_snapshot() == before);
}

}  // namespace
}  // namespace tarvok
