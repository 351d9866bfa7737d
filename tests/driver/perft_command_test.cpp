// UCI's go perft: each style's board counts the game's position, the counts
// those Fairy-Stockfish agrees with (tests/data/perft_divides.txt).
#include <gtest/gtest.h>

#include <string>

#include "driver/transcript.h"

namespace tarvok {
namespace {

using testing::run_engine;

struct PerftCase {
  const char* position;  // the UCI position command's arguments
  const char* depth;
  const char* root_line;  // one root move's count
  const char* total;
  const char* absent;  // a root move that must not be counted, or ""
};

const PerftCase Cases[] = {
    {"fen r3k2r/8/8/8/8/8/m7/R3K2R w KQkq - 0 1", "4", "e1c1: 11216\n", "Nodes searched: 248007\n", ""},
    // The moves of the game count: after them White can no longer castle.
    {"fen r3k2r/8/8/8/8/8/m7/R3K2R w KQkq - 0 1 moves e1d3 a2b2 d3e1 b2a2", "1", "e1d3: 1\n",
     "Nodes searched: ", "e1g1"},
};

TEST(PerftCommand, BothStylesCountTheGamesPosition) {
  for (const char* style : {"classic", "strong"}) {
    for (const PerftCase& c : Cases) {
      SCOPED_TRACE(std::string(style) + " " + c.position);
      const testing::Transcript t =
          run_engine(std::string("uci\nsetoption name Style value ") + style + "\nposition " + c.position +
                     "\ngo perft " + c.depth + "\nquit\n");
      EXPECT_NE(t.output.find(c.root_line), std::string::npos) << t.describe();
      EXPECT_NE(t.output.find(c.total), std::string::npos) << t.describe();
      if (*c.absent) {
        EXPECT_EQ(t.output.find(c.absent), std::string::npos) << "castling is gone once the King has moved";
      }
    }
  }
}

TEST(PerftCommand, ADepthOutOfRangeIsRefused) {
  for (const char* depth : {"0", "11", "x", ""}) {
    const testing::Transcript t = run_engine(std::string("uci\nposition startpos\ngo perft ") + depth + "\nquit\n");
    EXPECT_NE(t.output.find("info string error: go perft takes a depth from 1 to 10\n"), std::string::npos)
        << t.describe();
    EXPECT_EQ(t.output.find("Nodes searched"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarvok
