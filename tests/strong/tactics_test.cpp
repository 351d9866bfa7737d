// The strong search on a few positions of the tactics and mate suites
// (tools/tactics_suite.py, tools/mate_suite.py), at a fixed node count.
#include <gtest/gtest.h>

#include <string>

#include "strong/board/position.h"
#include "strong/engine.h"
#include "strong/score.h"
#include "strong/search_fixture.h"

namespace tarvok {
namespace {

using strong::testing::search;

// Game positions of the strong style against Fairy-Stockfish where one move
// is clearly best by Fairy-Stockfish's analysis with two lines.
struct TacticsCase {
  const char* fen;
  const char* best;
  int mate;  // the shortest mate in moves, 0 where the move wins or holds otherwise
};
const TacticsCase Tactics[] = {
    {"8/2P5/8/p3p3/p2m4/8/KP1b4/5k2 b - - 0 53", "d4c4", 2},
    {"8/3r2pp/4p3/1Bm3Pk/3mp2P/2M2b1R/5P2/R3K1M1 b - - 0 29", "d4c3", 3},
    // The only move that holds (0 against -15.85 for the next best).
    {"6k1/1b4m1/6p1/1pQ4p/pP2M3/B2P4/4K1PP/5q2 w - - 1 36", "e2d4", 0},
    // Holds (+0.36 against -3.65).
    {"1m2r1k1/1bp1bmpp/5p2/r6q/P2P2M1/2M1BP2/4B2P/R2QK2R b - - 4 17", "h5g6", 0},
    // Wins (+6.75 against +2.92).
    {"r3kbmr/pm6/2p2pb1/2q2P1p/2P1M3/3p4/PP2QMPP/R1B1KB1R w kq - 0 14", "e4d3", 0},
    {"2m1r3/p1k1bR1R/2p5/8/3p4/8/PP6/KM6 w - - 0 36", "f7e7", 0},
};

TEST(StrongTactics, FindsTheClearlyBestMoveOfGamePositionsAtAFixedNodeCount) {
  for (const TacticsCase& c : Tactics) {
    SCOPED_TRACE(c.fen);
    strong::SearchLimits limits;
    limits.nodes = 100000;
    const strong::SearchResult result = search(c.fen, limits);
    EXPECT_EQ(strong::move_text(result.best), c.best);
    if (c.mate) {
      EXPECT_EQ(result.score, strong::mate_in(2 * c.mate - 1));
    }
  }
}

}  // namespace
}  // namespace tarvok
