// The strong style's fixed-depth results on the benchmark positions: its
// behavioural fingerprint. Any change to its search, ordering, table or
// evaluation shows up here as a different move, score or node count; a change
// that alters the tree on purpose updates these values, a pure speed-up must not.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "driver/bench_positions.h"
#include "bench_run.h"

namespace {

using namespace tarvok::bench;

struct Pinned {
  const char* name;
  const char* move;
  int score;
  int node_count;
};

// Recorded with tarvok-bench --only strong --depth 7 (seed 12345).
constexpr Pinned Expected[] = {
    {"start", "d2d4", 13, 19177},
    {"opening", "d4e5", 73, 32815},
    {"middle1", "b2b3", 173, 121710},
    {"middle2", "d2f4", 105, 104068},
    {"middle3", "b2b3", 96, 110690},
    {"endgame1", "d4c5", 51, 64557},
    {"endgame2", "e1d3", 307, 10882},
    {"mating", "e1d3", 1108, 76906},
};
static_assert(std::size(Expected) == SearchPositions.size());

void expect_pinned(std::size_t index) {
  const Pinned& want = Expected[index];
  SCOPED_TRACE(want.name);
  ASSERT_STREQ(SearchPositions[index].name, want.name);
  const int side = load_position(SearchPositions[index].fen);
  ASSERT_NE(side, 0);
  const SearchResult result = run_search(side, PinnedStrongSearchDepth, tarvok::Style::Strong);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.depth, PinnedStrongSearchDepth);
  EXPECT_EQ(result.move, want.move);
  EXPECT_EQ(result.score, want.score);
  EXPECT_EQ(result.node_count, want.node_count);
  EXPECT_EQ(result.line.substr(0, 4), std::string(want.move).substr(0, 4));
}

TEST(StrongPinnedResults, FixedDepthSearchOfEveryBenchPosition) {
  for (std::size_t i = 0; i < SearchPositions.size(); ++i) expect_pinned(i);
}

// Nothing of one search (table, killers, history) leaks into the next from a fresh engine.
TEST(StrongPinnedResults, OrderOfSearchesDoesNotMatter) {
  for (std::size_t i = SearchPositions.size(); i-- > 0;) expect_pinned(i);
}

}  // namespace
