// build_new_game: every layer's reset, as start-up and the new command run them.
#include <gtest/gtest.h>

#include "driver/new_game_tables.h"
#include "eval/prepare.h"
#include "position/piece_values.h"
#include "search/transposition.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

TEST(BuildNewGame, EmptiesTheTranspositionTableAndStartsInTheOpening) {
  testing::reset_engine(5);
  TranspositionTable[0] = {1234, 56, 7, White, 0};
  TranspositionTable[TableSize - 1] = {99, -5, 30, Black, 2};
  TranspositionTable[777777] = {1, 2, 3, White, 1};
  game_phase = 2;
  PieceValue = EndgamePieceValue;
  build_new_game();
  int bad = 0;
  for (const TranspositionEntry& entry : TranspositionTable)
    if (entry.depth != -100 || entry.bound != 99) ++bad;
  EXPECT_EQ(bad, 0);
  // only the depth and the bound are reset
  EXPECT_EQ(TranspositionTable[0].key, 1234);
  EXPECT_EQ(TranspositionTable[0].score, 56);
  EXPECT_EQ(TranspositionTable[TableSize - 1].side, Black);
  EXPECT_EQ(game_phase, 0);
  EXPECT_EQ(PieceValue, OpeningPieceValue);
}

}  // namespace
}  // namespace tarvok
