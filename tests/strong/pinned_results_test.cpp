// The strong style's fixed-depth results on the benchmark positions: its
// behavioural fingerprint. Any change to its search, ordering, table or
// evaluation shows up here as a different move, score or node count; a change
// that alters the tree on purpose updates these values, a pure speed-up must not.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "driver/bench_positions.h"
#include "bench_run.h"
#include "driver/strong_play.h"
#include "strong/network.h"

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
    {"start", "f2f4", 13, 7038},
    {"opening", "d4e5", 51, 3555},
    {"middle1", "h2h4", 237, 5660},
    {"middle2", "e2f3", 81, 11522},
    {"middle3", "b2b3", 11, 3521},
    {"endgame1", "g1g6", 55, 6441},
    {"endgame2", "h2h4", 647, 1185},
    {"mating", "e2e5", 1147, 4184},
};
static_assert(std::size(Expected) == SearchPositions.size());

// The same with the hand-written evaluation (tarvok-bench --only strong --depth 7 --eval hand).
constexpr Pinned ExpectedHand[] = {
    {"start", "d2d4", 1, 4892},
    {"opening", "c2c3", 42, 4560},
    {"middle1", "b2b3", 196, 6303},
    {"middle2", "g2g3", 105, 10534},
    {"middle3", "a3a4", 105, 5090},
    {"endgame1", "d4c5", 53, 8068},
    {"endgame2", "e1d3", 275, 2430},
    {"mating", "e1d3", 1100, 7255},
};
static_assert(std::size(ExpectedHand) == SearchPositions.size());

// Searches with the network, or with the hand-written evaluation, and puts the choice back.
struct EvaluationChoice {
  bool saved = tarvok::strong_engine().options.use_network;
  explicit EvaluationChoice(bool network) { tarvok::strong_engine().options.use_network = network; }
  ~EvaluationChoice() { tarvok::strong_engine().options.use_network = saved; }
};

void expect_pinned(std::size_t index, bool network = true) {
  const EvaluationChoice choice(network);
  const Pinned& want = network ? Expected[index] : ExpectedHand[index];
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

TEST(StrongPinnedResults, FixedDepthSearchWithTheHandWrittenEvaluation) {
  for (std::size_t i = 0; i < SearchPositions.size(); ++i) expect_pinned(i, false);
}

// Nothing of one search (table, killers, history) leaks into the next from a fresh engine.
TEST(StrongPinnedResults, OrderOfSearchesDoesNotMatter) {
  for (std::size_t i = SearchPositions.size(); i-- > 0;) expect_pinned(i);
}

}  // namespace
