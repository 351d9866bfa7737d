// The fixed-seed search results of the benchmark positions, pinned at a small depth.
// The search is deterministic for a given seed, so any change to move generation, ordering,
// evaluation, the transposition table or the root search's windows shows up here as a
// different move, score or node count. A change that alters the tree on purpose (a new
// evaluation term, a different ordering) updates these values; a pure speed-up must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "driver/bench_positions.h"
#include "bench_run.h"
#include "movegen/perft.h"

namespace {

using namespace tarvok::bench;

struct Pinned {
  const char* name;
  const char* move;
  int score;
  int node_count;
  int tt_hits;
};

// Recorded with tarvok-bench --only search --depth 4 (seed 12345).
constexpr Pinned Expected[] = {
    {"start", "e2e4", 1, 2628, 560},
    {"opening", "d4e5", 97, 7903, 1234},
    {"middle1", "f2f4", 107, 43634, 2751},
    {"middle2", "d2f4", 8, 10823, 1721},
    {"middle3", "f2g3", 66, 28745, 2842},  // Black's second c-pawn in a pawn slot, no longer a Bishop's
    {"endgame1", "d4f6", -13, 13366, 2362},
    {"endgame2", "e1d3", 244, 824, 117},
    {"mating", "e1d3", 835, 2624, 1051},
};
static_assert(std::size(Expected) == SearchPositions.size());

SearchResult search_position(std::size_t index) {
  const int side = load_position(SearchPositions[index].fen);
  EXPECT_NE(side, 0) << SearchPositions[index].name << ": FEN rejected";
  return run_search(side, PinnedSearchDepth);
}

void expect_pinned(std::size_t index, const SearchResult& result) {
  const Pinned& want = Expected[index];
  SCOPED_TRACE(want.name);
  ASSERT_STREQ(SearchPositions[index].name, want.name);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.depth, PinnedSearchDepth);
  EXPECT_EQ(result.move, want.move);
  EXPECT_EQ(result.score, want.score);
  EXPECT_EQ(result.node_count, want.node_count);
  EXPECT_EQ(result.tt_hits, want.tt_hits);
  // The best line starts with the move played.
  EXPECT_EQ(result.line.substr(0, 4), std::string(want.move).substr(0, 4));
}

TEST(PinnedResults, FixedDepthSearchOfEveryBenchPosition) {
  for (std::size_t i = 0; i < SearchPositions.size(); ++i) expect_pinned(i, search_position(i));
}

// Each run starts from a fresh engine: the same results in the opposite order, so nothing
// of one search (table entries, history scores, random numbers, game phase) leaks into the next.
TEST(PinnedResults, OrderOfSearchesDoesNotMatter) {
  for (std::size_t i = SearchPositions.size(); i-- > 0;) expect_pinned(i, search_position(i));
}

// The perft positions of the benchmark at their --quick depth; fairy-stockfish gives the same counts.
TEST(PinnedResults, PerftOfBenchPositionsAgreesWithFairyStockfish) {
  constexpr std::uint64_t Counts[] = {139774, 49753, 47330};
  static_assert(std::size(Counts) == PerftPositions.size());
  for (std::size_t i = 0; i < PerftPositions.size(); ++i) {
    SCOPED_TRACE(PerftPositions[i].name);
    const int side = load_position(PerftPositions[i].fen);
    ASSERT_NE(side, 0);
    EXPECT_EQ(tarvok::perft(side, PerftPositions[i].quick_depths[0]), Counts[i]);
  }
}

}  // namespace
