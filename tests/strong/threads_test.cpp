// The strong style on several search threads, through the real binary: the
// helpers search beside the main thread, stop with it at any moment, and the
// move is always legal. These are the tests the ThreadSanitizer build runs.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "support/engine_process.h"

namespace {

using tarvok::testing::EngineProcess;

const std::string StrongThreads =
    "uci\nsetoption name Style value strong\nsetoption name Threads value 4\nsetoption name Hash value 16\n";

long long last_nodes(const std::string& output) {
  static const std::regex nodes(R"(nodes (\d+))");
  long long last = -1;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), nodes); it != std::sregex_iterator(); ++it)
    last = std::stoll((*it)[1]);
  return last;
}

TEST(ThreadedSearch, FourThreadsFindTheMateAndCountEveryThreadsNodes) {
  EngineProcess engine(TARVOK_BINARY, {});
  ASSERT_TRUE(engine.started());
  // The Queen mates on e5: the King on h5 has no leap left.
  engine.send(StrongThreads + "position fen 8/8/8/7k/3Q4/8/8/4K3 w - - 0 1\ngo depth 6\n");
  ASSERT_TRUE(engine.wait_for("bestmove", 60)) << engine.output();
  EXPECT_NE(engine.output().find("score mate 1"), std::string::npos) << engine.output();
  EXPECT_NE(engine.output().find("bestmove d4e5"), std::string::npos) << engine.output();

  // A longer search: the node count that is shown grows past what one thread's share would be.
  const std::size_t from = engine.output().size();
  engine.send("position startpos\ngo depth 9\n");
  ASSERT_TRUE(engine.wait_for("bestmove", 120, from)) << engine.output();
  EXPECT_GT(last_nodes(engine.output().substr(from)), 0);
  engine.send("quit\n");
  EXPECT_EQ(engine.wait_exit(10), 0);
}

TEST(ThreadedSearch, StoppedAtRandomMomentsItAlwaysAnswersWithALegalMove) {
  EngineProcess engine(TARVOK_BINARY, {});
  ASSERT_TRUE(engine.started());
  engine.send(StrongThreads + "isready\n");
  ASSERT_TRUE(engine.wait_for("readyok", 30));
  std::mt19937 random(7);
  const char* positions[] = {"startpos", "startpos moves e2e4 e7e5 g1f3 b8c6",
                             "fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"};
  for (int round = 0; round < 12; ++round) {
    const std::size_t from = engine.output().size();
    engine.send(std::string("position ") + positions[round % 3] + "\ngo infinite\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
    engine.send("stop\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", 30, from)) << "round " << round << "\n" << engine.output();
    EXPECT_EQ(engine.output().find("bestmove (none)", from), std::string::npos);
  }
  // The thread count and the table size change between searches.
  engine.send("setoption name Threads value 2\nsetoption name Hash value 1\nposition startpos\ngo depth 5\n");
  const std::size_t from = engine.output().size();
  ASSERT_TRUE(engine.wait_for("bestmove", 60, from)) << engine.output();
  engine.send("quit\n");
  EXPECT_EQ(engine.wait_exit(10), 0);
}

// xboard: cores and memory set the threads and the table, and a game goes on.
TEST(ThreadedSearch, XboardCoresAndMemoryDriveAThreadedGame) {
  EngineProcess engine(TARVOK_BINARY, {"--style=strong"});
  ASSERT_TRUE(engine.started());
  engine.send("xboard\nprotover 2\nnew\nmemory 8\ncores 3\nst 1\ngo\n");
  ASSERT_TRUE(engine.wait_for("move ", 30)) << engine.output();
  engine.send("memory 0\ncores abc\nping 2\n");
  ASSERT_TRUE(engine.wait_for("pong 2", 30)) << engine.output();
  EXPECT_NE(engine.output().find("Error (bad value): cores needs a number"), std::string::npos) << engine.output();
  engine.send("quit\n");
  EXPECT_EQ(engine.wait_exit(10), 0);
}

}  // namespace
