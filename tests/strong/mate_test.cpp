// The strong search and mates: when a found mate ends the search, the
// shortest mate at the depth its length needs, and a mating first move.
#include <gtest/gtest.h>

#include <string>

#include "control/clock.h"
#include "strong/board/movegen.h"
#include "strong/board/position.h"
#include "strong/engine.h"
#include "strong/score.h"

namespace tarvok {
namespace {

using strong::Move;
using strong::Position;

Position from_fen(const std::string& fen) {
  Position pos;
  EXPECT_EQ(pos.set_fen(fen), "") << fen;
  return pos;
}

strong::SearchResult search(const std::string& fen, const strong::SearchLimits& limits) {
  strong::Engine engine;
  strong::SearchRequest request;
  request.position = from_fen(fen);
  request.limits = limits;
  return engine.search(request);
}

// White mates in two (checked with fairy-stockfish), and not in one.
const std::string MateInTwo = "k7/8/4M3/1M6/7p/4K3/8/7R w - - 0 1";

TEST(StrongMates, OnlyAClockEndsTheSearchAtAProvenMate) {
  strong::SearchLimits clock;
  clock.plan = strong::TimePlan{true, 60000, 60000, false};
  clock.start_ms = now_ms();
  const strong::SearchResult timed = search(MateInTwo, clock);
  EXPECT_EQ(timed.score, strong::mate_in(3));
  EXPECT_EQ(timed.depth, 6) << "a mate in three plies cannot get shorter from depth six on";

  // A fixed time per move is used to its end (or to the last iteration).
  strong::SearchLimits fixed;
  fixed.plan = strong::TimePlan{true, 300, 300, true};
  fixed.start_ms = now_ms();
  const strong::SearchResult whole = search(MateInTwo, fixed);
  EXPECT_EQ(whole.score, strong::mate_in(3));
  EXPECT_GT(whole.depth, 6);
  EXPECT_TRUE(now_ms() - fixed.start_ms >= 250 || whole.depth == strong::MaxIterationDepth);
}

// go mate N: the search ends at a mate of at most N moves once the depth
// covers N moves (or twice the mate's distance), not at the first mate found,
// and searches on to its other limits while no such mate is proven.
TEST(StrongMates, AMateLimitWaitsForAProvenMateWithinIt) {
  struct Case {
    int mate;
    int depth;        // the other limit
    int last_depth;   // the iteration the search ends after
  };
  for (const Case c : {Case{3, 20, 5}, Case{9, 20, 6}, Case{1, 7, 7}}) {
    SCOPED_TRACE(c.mate);
    strong::SearchLimits limits;
    limits.mate = c.mate;
    limits.depth = c.depth;
    const strong::SearchResult result = search(MateInTwo, limits);
    EXPECT_EQ(result.score, strong::mate_in(3));
    EXPECT_EQ(result.depth, c.last_depth);
  }
}

}  // namespace
}  // namespace tarvok
