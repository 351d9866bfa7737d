// The benchmark command: `tarvok bench` prints the node total that signs the
// build and exits 0; `bench` inside a session leaves the game as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "driver/transcript.h"

namespace tarvok {
namespace {

using testing::run_binary;
using testing::run_engine;

// The strong style's node total over the benchmark positions at the bench
// depth, from empty tables on one thread: any change to what the strong
// search does changes it. Update it, with the reason, when that is the intent.
constexpr long long PinnedBenchNodes = 243960;

long long nodes_searched(const std::string& output) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex("\nNodes searched: (\\d+)\nNodes/second: \\d+\n"))) return -1;
  return std::stoll(m[1].str());
}

TEST(BenchCommand, TheCommandLineBenchPrintsThePinnedNodeCountAndExits) {
  const testing::Transcript t = run_binary(TARVOK_BINARY, {"bench"}, "", 120);
  ASSERT_TRUE(t.clean_exit()) << t.describe();
  EXPECT_EQ(nodes_searched(t.output), PinnedBenchNodes) << t.output;
  EXPECT_EQ(t.output.find("Tarvok KM"), std::string::npos) << "no banner, no game";
}

// tarvok bench HASH THREADS DEPTH, as other engines take it, each number
// optional from the right; the default settings sign the build.
TEST(BenchCommand, TheCommandLineTakesHashThreadsAndDepth) {
  const testing::Transcript defaults = run_binary(TARVOK_BINARY, {"bench", "64", "1", "10"}, "", 120);
  ASSERT_TRUE(defaults.clean_exit()) << defaults.describe();
  EXPECT_EQ(nodes_searched(defaults.output), PinnedBenchNodes);

  const testing::Transcript shallow = run_binary(TARVOK_BINARY, {"bench", "16", "1", "6"}, "", 120);
  ASSERT_TRUE(shallow.clean_exit()) << shallow.describe();
  const long long shallow_nodes = nodes_searched(shallow.output);
  EXPECT_GT(shallow_nodes, 0) << shallow.output;
  EXPECT_LT(shallow_nodes, PinnedBenchNodes) << "depth 6 searches less than depth 10";

  const testing::Transcript threads = run_binary(TARVOK_BINARY, {"bench", "128", "2", "6"}, "", 120);
  ASSERT_TRUE(threads.clean_exit()) << threads.describe();
  EXPECT_GT(nodes_searched(threads.output), 0) << threads.output;

  const testing::Transcript hash_only = run_binary(TARVOK_BINARY, {"bench", "32"}, "", 120);
  ASSERT_TRUE(hash_only.clean_exit()) << hash_only.describe();
  EXPECT_GT(nodes_searched(hash_only.output), 0) << hash_only.output;
}

TEST(BenchCommand, BadArgumentsAreRefusedBeforeAnySearch) {
  const std::vector<std::vector<std::string>> cases = {
      {"0"}, {"x"}, {"-3"}, {"64abc"}, {"65537"}, {"99999999999"}, {"64", "0"},
      {"64", "257"}, {"64", "1", "0"}, {"64", "1", "65"}, {"64", "1", "5", "9"},
  };
  for (std::vector<std::string> args : cases) {
    std::string line = "bench";
    for (const std::string& a : args) line += " " + a;
    args.insert(args.begin(), "bench");
    const testing::Transcript t = run_binary(TARVOK_BINARY, args, "", 10);
    EXPECT_FALSE(t.timed_out) << line;
    EXPECT_EQ(t.exit_status, 2) << line;
    EXPECT_EQ(t.output, "") << line;
    EXPECT_EQ(t.errors.rfind("tarvok: bench", 0), 0u) << line << ": " << t.errors;
  }
}

TEST(BenchCommand, BenchInASessionKeepsThePositionAndTheStyle) {
  // UCI: the position before bench is still the one searched after it.
  const testing::Transcript uci = run_engine(
      "uci\nsetoption name Style value classic\nposition fen k7/8/8/P3B3/8/8/8/4K2R w - - 0 1\nbench\ngo depth 2\n"
      "uci\nquit\n",
      {}, 120);
  ASSERT_TRUE(uci.clean_exit()) << uci.describe();
  EXPECT_EQ(nodes_searched(uci.output), PinnedBenchNodes);
  EXPECT_NE(uci.output.find("bestmove h1h8"), std::string::npos) << uci.output;
  EXPECT_NE(uci.output.find("option name Style type combo default classic", uci.output.find("bestmove h1h8")),
            std::string::npos)
      << uci.output;

  // xboard: the game goes on from the same position.
  const testing::Transcript xboard =
      run_engine("xboard\nprotover 2\nnew\nforce\ne2e4\nbench\nsd 2\ngo\nquit\n", {}, 120);
  ASSERT_TRUE(xboard.clean_exit()) << xboard.describe();
  EXPECT_EQ(nodes_searched(xboard.output), PinnedBenchNodes);
  const std::size_t move = xboard.output.find("\nmove ", xboard.output.find("Nodes/second"));
  ASSERT_NE(move, std::string::npos) << xboard.output;
  const std::string reply = xboard.output.substr(move + 6, 2);
  EXPECT_TRUE(reply[1] == '7' || reply[1] == '8') << "Black answers e2e4: " << xboard.output.substr(move);
}

}  // namespace
}  // namespace tarvok
