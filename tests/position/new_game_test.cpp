// new_game and init_hash_tables: the starting position, its keys and the random tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "control/settings.h"
#include "movegen/generate.h"
#include "position/make_move.h"
#include "position/new_game.h"
#include "position/piece_values.h"
#include "position/position.h"
#include "position/random.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using RandomTable = std::array<std::array<int, 128>, 16>;

// The start position written out by hand: letter and slot per square, rank 8 first.
constexpr const char* StartRanks[8] = {"rnbqkbnr", "pppppppp", "........", "........",
                                       "........", "........", "PPPPPPPP", "RNBQKBNR"};
constexpr int BackRankSlots[8] = {2, 6, 4, 1, 0, 5, 7, 3};

SquareRecord expected_start(int square) {
  const int rank = square / 16, file = square % 16;
  const char letter = StartRanks[7 - rank][file];
  if (letter == '.') return {0, -1, 0};
  const std::string white = " PNBRQK", black = " pnbrqk";
  const bool is_black = black.find(letter) != std::string::npos;
  const int type = static_cast<int>(is_black ? black.find(letter) : white.find(letter));
  const int slot = type == Pawn ? 8 + file : BackRankSlots[file];
  return {type, slot, is_black ? Black : White};
}

long long start_key_sum(const RandomTable& table) {
  long long sum = 0;
  for (int square = 0; square < 128; ++square) {
    if (!on_board(square)) continue;
    const SquareRecord r = expected_start(square);
    sum += table[r.type == Empty ? 0 : r.type + (r.color == Black ? 6 : 0)][square];
  }
  return sum;
}

TEST(NewGame, StartingPositionRecords) {
  testing::reset_engine(777);
  for (int square = 0; square < 128; ++square) {
    const SquareRecord expected = on_board(square) ? expected_start(square) : SquareRecord{0, -1, 0};
    EXPECT_TRUE(Board[square] == expected) << "square " << square;
  }
  EXPECT_EQ(PieceList[White][0], 4);     // King e1
  EXPECT_EQ(PieceList[Black][0], 116);   // King e8
  EXPECT_EQ(PieceList[White][6], 1);     // Mann b1
  EXPECT_EQ(PieceList[Black][15], 103);  // pawn h7
  for (int c : {White, Black})
    for (int slot = 0; slot < 16; ++slot) {
      const int square = PieceList[c][slot];
      ASSERT_TRUE(on_board(square)) << "colour " << c << " slot " << slot;
      EXPECT_EQ(Board[square].slot, slot);
      EXPECT_EQ(Board[square].color, c);
    }
  const std::array<int, 8> ones{1, 1, 1, 1, 1, 1, 1, 1};
  const std::array<int, 8> zeros{};
  EXPECT_EQ(PawnsPerFile[0], zeros);
  EXPECT_EQ(PawnsPerFile[White], ones);
  EXPECT_EQ(PawnsPerFile[Black], ones);

  const GameStateBlock& g = GameState;
  EXPECT_EQ(g.castle_short, (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ(g.castle_long, (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ(g.material, (std::array<int, 3>{0, 3900, 3900}));
  EXPECT_EQ(g.ep_square, 0);
  EXPECT_EQ(g.last_irreversible, 1);
  EXPECT_EQ(g.ply, 0);
  EXPECT_EQ(g.HashA, start_key_sum(HashRandomA) % 2000000);
  EXPECT_EQ(g.HashB, start_key_sum(HashRandomB) % 2000000);
  EXPECT_TRUE((EmptySquare == SquareRecord{0, -1, 0}));
  EXPECT_EQ(no_move.from, -1);
  EXPECT_EQ(no_move.to, -1);
}

// A second game in the same process starts exactly like the first, except for
// the positional sums, which new_game leaves alone.
TEST(NewGame, SecondGameStartsLikeTheFirst) {
  testing::reset_engine(4242);
  const PositionSnapshot fresh = take_snapshot();
  for (int ply = 0; ply < 6; ++ply) {
    MoveList list;
    list.last = -1;
    const int side = ply % 2 == 0 ? White : Black;
    generate_moves(side, list);
    ASSERT_GE(list.last, 0);
    make_move(side, list.moves[ply % (list.last + 1)]);
  }
  PieceValue = EndgamePieceValue;
  GameState.positional = {0, 17, -23};
  EmptySquare = {0, -1, 0};
  new_game();
  PositionSnapshot again = take_snapshot();
  EXPECT_EQ(again.state.positional, (std::array<int, 3>{0, 17, -23}));
  again.state.positional = fresh.state.positional;
  EXPECT_TRUE(again == fresh);
  EXPECT_EQ(PieceValue, OpeningPieceValue);
}

// The numbers are the C library's rand() after srand(seed), modulo 32768, drawn
// block by block and square by square over the board, all of table A first;
// off-board entries and blocks 14 and 15 are never written.
TEST(InitHashTables, DrawsTheLibrarySequenceInOrder) {
  for (unsigned seed : {1u, 12345u, 1700000000u}) {
    set_fixed_seed(seed);
    init_hash_tables();
    std::srand(seed);
    int mismatches = 0;
    for (RandomTable* table : {&HashRandomA, &HashRandomB})
      for (int block = 0; block <= 13; ++block)
        for (int square = 0; square < 128; ++square)
          if (on_board(square) && (*table)[block][square] != std::rand() % 32768) ++mismatches;
    EXPECT_EQ(mismatches, 0) << "seed " << seed;
    for (const RandomTable* table : {&HashRandomA, &HashRandomB}) {
      for (int block = 0; block < 16; ++block)
        for (int square = 0; square < 128; ++square) {
          const int v = (*table)[block][square];
          if (!on_board(square) || block >= 14) {
            EXPECT_EQ(v, 0) << "block " << block << " square " << square;
          } else {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 32767);
          }
        }
    }
  }
  set_fixed_seed(0);
}

// Without a fixed seed the generator is seeded from the clock in whole seconds.
TEST(InitHashTables, SeedsFromTheClock) {
  set_fixed_seed(0);
  const std::time_t before = std::time(nullptr);
  init_hash_tables();
  const std::time_t after = std::time(nullptr);
  bool matched = false;
  for (std::time_t t = before; t <= after && !matched; ++t) {
    std::srand(static_cast<unsigned>(t));
    matched = true;
    for (int square = 0; square < 128; ++square)
      if (on_board(square) && HashRandomA[0][square] != std::rand() % 32768) matched = false;
  }
  EXPECT_TRUE(matched);
}

TEST(NewGame, KeysDependOnTheSeedOnly) {
  testing::reset_engine(1000);
  const int a1 = GameState.HashA, b1 = GameState.HashB;
  testing::reset_engine(1001);
  const int a2 = GameState.HashA, b2 = GameState.HashB;
  testing::reset_engine(1000);
  EXPECT_EQ(GameState.HashA, a1);
  EXPECT_EQ(GameState.HashB, b1);
  EXPECT_NE(a1, a2);
  EXPECT_NE(b1, b2);
  EXPECT_NE(a1, b1);  // the two keys come from different numbers
}

}  // namespace
}  // namespace tarvok
