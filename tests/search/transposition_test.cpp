#include <gtest/gtest.h>

#include <cstddef>

#include "position/position.h"
#include "search/transposition.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

// Probes and stores work on the entry at GameState.HashA, verified by HashB.
void at_keys(int hash_a, int hash_b) {
  GameState.HashA = hash_a;
  GameState.HashB = hash_b;
}

class TranspositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_engine();
    at_keys(123456, 654321);
  }
};

TEST_F(TranspositionTest, EntryLayoutAndSize) {
  EXPECT_EQ(sizeof(TranspositionEntry), 12u);
  EXPECT_EQ(offsetof(TranspositionEntry, key), 0u);
  EXPECT_EQ(offsetof(TranspositionEntry, score), 4u);
  EXPECT_EQ(offsetof(TranspositionEntry, depth), 8u);
  EXPECT_EQ(offsetof(TranspositionEntry, side), 10u);
  EXPECT_EQ(offsetof(TranspositionEntry, bound), 11u);
  EXPECT_EQ(TranspositionTable.size(), 2000000u);
  EXPECT_EQ(TableSize, HashModulus);
}

TEST_F(TranspositionTest, ResetEntryIsNeverUsableEvenWithStaleKeyAndSide) {
  // A stale entry whose key and side match the current position.
  TranspositionEntry& entry = TranspositionTable[GameState.HashA];
  entry = {GameState.HashB, 77, 5, White, 0};
  ASSERT_NE(tt_probe(White, 5), nullptr);

  testing::reset_engine();  // runs init_hash_tables, which resets the table
  at_keys(123456, 654321);
  EXPECT_EQ(entry.depth, -100);
  EXPECT_EQ(entry.bound, 99);
  // The reset leaves key, score and side as they were.
  EXPECT_EQ(entry.key, 654321);
  EXPECT_EQ(entry.score, 77);
  EXPECT_EQ(entry.side, White);
  for (int depth : {30, 5, 1, 0, -1, -20, -99}) EXPECT_EQ(tt_probe(White, depth), nullptr) << "depth " << depth;

  // Every entry of the table is reset, not just the one that was used.
  for (int index : {0, 1, 999999, 1999999}) {
    EXPECT_EQ(TranspositionTable[index].depth, -100) << index;
    EXPECT_EQ(TranspositionTable[index].bound, 99) << index;
  }
}

struct DepthCase {
  int stored;
  int probed;
  bool usable;
};

TEST_F(TranspositionTest, StoredDepthServesEqualAndShallowerProbesOnly) {
  const DepthCase cases[] = {
      {3, 4, false}, {3, 3, true},  {3, 2, true},   {3, 1, true},   {3, 0, true},
      {3, -1, true}, {3, -7, true}, {0, 1, false},  {0, 0, true},   {0, -1, true},
      {-2, 0, false}, {-2, -1, false}, {-2, -2, true}, {-2, -3, true}, {1, 2, false},
  };
  for (const DepthCase& c : cases) {
    tt_store(Black, c.stored, 15, 10, 20);
    const TranspositionEntry* entry = tt_probe(Black, c.probed);
    EXPECT_EQ(entry != nullptr, c.usable) << "stored at " << c.stored << ", probed at " << c.probed;
    if (entry) {
      EXPECT_EQ(entry->depth, c.stored);
    }
  }
}

TEST_F(TranspositionTest, SideAndBothKeysMustMatch) {
  tt_store(White, 2, 15, 10, 20);
  EXPECT_NE(tt_probe(White, 2), nullptr);
  EXPECT_EQ(tt_probe(Black, 2), nullptr) << "the same position reached by the other side's move";

  at_keys(123456, 654322);
  EXPECT_EQ(tt_probe(White, 2), nullptr) << "same index, different HashB";
  at_keys(123457, 654321);
  EXPECT_EQ(tt_probe(White, 2), nullptr) << "different index, same HashB";

  // Black's store at the same keys replaces White's: each is usable only by its own side.
  at_keys(123456, 654321);
  tt_store(Black, 2, 15, 10, 20);
  EXPECT_EQ(tt_probe(White, 2), nullptr);
  EXPECT_NE(tt_probe(Black, 2), nullptr);
}

struct StoreCase {
  int alpha, beta, value;
  int bound, score;
};

TEST_F(TranspositionTest, StoreClassifiesAgainstTheWindowOnePointWeaker) {
  const StoreCase cases[] = {
      {10, 20, 7, BoundUpper, 8},        // fails low: upper bound one point higher
      {10, 20, 10, BoundUpper, 11},      // equal to alpha is a fail low
      {10, 20, 11, BoundExact, 11},
      {10, 20, 15, BoundExact, 15},
      {10, 20, 19, BoundExact, 19},
      {10, 20, 20, BoundLower, 19},      // equal to beta is a fail high
      {10, 20, 25, BoundLower, 24},      // fails high: lower bound one point lower
      {-10000, 10000, -10000, BoundUpper, -9999},
      {-10000, 10000, 10000, BoundLower, 9999},
      {-10000, 10000, 0, BoundExact, 0},
      {9999, 10000, 10000, BoundLower, 9999},
  };
  for (const StoreCase& c : cases) {
    tt_store(White, 4, c.value, c.alpha, c.beta);
    const TranspositionEntry& entry = TranspositionTable[GameState.HashA];
    EXPECT_EQ(entry.bound, c.bound) << "v " << c.value << " in (" << c.alpha << ", " << c.beta << ")";
    EXPECT_EQ(entry.score, c.score) << "v " << c.value << " in (" << c.alpha << ", " << c.beta << ")";
    EXPECT_EQ(entry.key, GameState.HashB);
    EXPECT_EQ(entry.depth, 4);
    EXPECT_EQ(entry.side, White);
  }
}

TEST_F(TranspositionTest, StoreReplacesUnconditionally) {
  tt_store(White, 9, 300, 0, 1000);
  at_keys(123456, 111);  // another position with the same HashA
  tt_store(Black, -3, -40, -100, 100);
  const TranspositionEntry& entry = TranspositionTable[123456];
  EXPECT_EQ(entry.key, 111);
  EXPECT_EQ(entry.depth, -3) << "a shallower store still replaces a deeper entry";
  EXPECT_EQ(entry.side, Black);
  EXPECT_EQ(entry.score, -40);
  EXPECT_EQ(entry.bound, BoundExact);

  at_keys(123456, 654321);
  EXPECT_EQ(tt_probe(White, 0), nullptr) << "the evicted position is gone";
  EXPECT_EQ(TranspositionTable[123455].bound, 99) << "neighbouring entries are untouched";
  EXPECT_EQ(TranspositionTable[123457].bound, 99);
}

TEST_F(TranspositionTest, IndexCoversTheWholeKeyRange) {
  for (int hash_a : {0, 1999999}) {
    at_keys(hash_a, 42);
    tt_store(White, 1, 5, 0, 10);
    ASSERT_NE(tt_probe(White, 1), nullptr) << hash_a;
    EXPECT_EQ(tt_probe(White, 1), &TranspositionTable[hash_a]);
  }
}

}  // namespace
}  // namespace tarvok
