// What the strong style shows and does for a UCI analysis interface, through
// the real engine: complete info lines, several best lines (MultiPV), the
// root move and progress lines of a long search, and pondering (go ponder,
// ponderhit, stop, bestmove ... ponder ...).
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "movegen/generate.h"
#include "movegen/perft.h"
#include "driver/transcript.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::EngineProcess;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

const std::string Start = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";
const std::string MateInOne = "k7/8/8/P3B3/8/8/8/4K2R w - - 0 1";

const std::regex FullLine(
    R"(^info depth (\d+) seldepth (\d+) multipv (\d+) score (cp|mate) (-?\d+)( lowerbound| upperbound)? nodes (\d+) nps (\d+) hashfull (\d+) time (\d+) pv( [a-h][1-8][a-h][1-8][mbrq]?)+$)");

Lines lines_of(const std::string& text) { return testing::complete_lines(text); }

struct Session {
  EngineProcess engine{TARVOK_BINARY, {}};
  Session() {
    engine.send("uci\nsetoption name Style value strong\nisready\n");
    EXPECT_TRUE(engine.wait_for("readyok", 10));
  }
  std::size_t mark() const { return engine.output().size(); }
  // The lines from `from` up to and including the next bestmove.
  Lines until_bestmove(std::size_t from, double seconds = 30) {
    EXPECT_TRUE(engine.wait_for("bestmove", seconds, from)) << engine.output().substr(from);
    engine.wait_for("\n", 1, engine.output().find("bestmove", from));
    return lines_of(engine.output().substr(from));
  }
  ~Session() { engine.send("quit\n"); }
};

std::string first_move(const std::string& line) {
  const std::size_t pv = line.find(" pv ");
  return pv == std::string::npos ? "" : line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
}

TEST(UciThinking, EveryIterationShowsTheWholeLine) {
  Session s;
  const std::size_t from = s.mark();
  s.engine.send("position startpos moves e2e4\ngo depth 7\n");
  int last_depth = 0;
  for (const std::string& line : s.until_bestmove(from)) {
    if (line.rfind("info depth", 0) != 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, FullLine)) << line;
    EXPECT_EQ(std::stoi(m[1].str()), last_depth + 1) << line;
    last_depth = std::stoi(m[1].str());
    EXPECT_GE(std::stoi(m[2].str()), last_depth) << "seldepth: " << line;
    EXPECT_EQ(m[3].str(), "1");
    EXPECT_LE(std::stoi(m[9].str()), 1000) << "hashfull is in permille";
  }
  EXPECT_EQ(last_depth, 7);
}

// MultiPV K: K lines per iteration, numbered 1 to K, with different first
// moves and falling scores; never more lines than moves, and searchmoves narrows them.
TEST(UciThinking, MultiPvShowsThatManyLinesPerIteration) {
  struct Case {
    std::string setup;
    int multipv;
    int lines;  // expected per iteration
  };
  const std::vector<Case> cases = {
      {"position startpos\ngo depth 5\n", 4, 4},
      {"position fen " + MateInOne + "\ngo depth 4\n", 256, testing::legal_moves(testing::setup(MateInOne)).last + 1},
      {"position startpos\ngo depth 4 searchmoves a2a3 b2b3 c2c3\n", 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Session s;
    const std::size_t from = s.mark();
    s.engine.send("setoption name MultiPV value " + std::to_string(c.multipv) + "\n" + c.setup);
    std::vector<std::vector<std::smatch>> by_depth(10);
    Lines lines = s.until_bestmove(from);
    for (const std::string& line : lines) {
      std::smatch m;
      if (!std::regex_match(line, m, FullLine)) continue;
      by_depth[static_cast<std::size_t>(std::stoi(m[1].str()))].push_back(m);
    }
    for (std::size_t depth = 1; depth < by_depth.size(); ++depth) {
      const auto& rows = by_depth[depth];
      if (rows.empty()) continue;
      ASSERT_EQ(static_cast<int>(rows.size()), c.lines) << "depth " << depth;
      std::set<std::string> firsts;
      for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k][3].str(), std::to_string(k + 1));
        firsts.insert(first_move(rows[k].str()));
        if (k > 0 && rows[k][4].str() == "cp" && rows[k - 1][4].str() == "cp") {
          EXPECT_LE(std::stoi(rows[k][5].str()), std::stoi(rows[k - 1][5].str())) << rows[k].str();
        }
      }
      EXPECT_EQ(static_cast<int>(firsts.size()), c.lines);
    }
    EXPECT_FALSE(by_depth[1].empty());
  }
}

// A long search shows the root move it is on and at least one line every few
// seconds, even within one long iteration.
TEST(UciThinking, ALongSearchShowsItsProgress) {
  Session s;
  const std::size_t from = s.mark();
  s.engine.send("position startpos\ngo movetime 7000\n");
  Lines lines;
  std::vector<double> seen;  // when each info line arrived, in seconds after go
  const auto start = Clock::now();
  for (std::size_t at = from;;) {
    if (!s.engine.wait_for("\n", 10, at)) break;
    const std::size_t end = s.engine.output().find('\n', at);
    lines.push_back(s.engine.output().substr(at, end - at));
    seen.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    at = end + 1;
    if (lines.back().rfind("bestmove", 0) == 0) break;
  }
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back().rfind("bestmove", 0), 0u);
  bool currmove = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    currmove = currmove || std::regex_match(lines[i], std::regex(R"(^info depth \d+ currmove [a-h][1-8][a-h][1-8] currmovenumber \d+$)"));
    if (i > 0) {
      EXPECT_LT(seen[i] - seen[i - 1], 3.6) << "a silence before " << lines[i];
    }
  }
  EXPECT_TRUE(currmove);
}

// go ponder searches without a clock; ponderhit starts the clock, stop is a
// miss that is answered at once; bestmove names the expected reply.
TEST(UciPonder, PonderhitStartsTheClockAndStopAnswersAtOnce) {
  Session s;
  s.engine.send("position startpos moves e2e4\n");
  std::size_t from = s.mark();
  s.engine.send("go ponder wtime 2000 btime 2000\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  s.engine.wait_for("\n", 0.1, s.mark());
  EXPECT_EQ(s.engine.output().find("bestmove", from), std::string::npos) << "pondering goes on until ponderhit";
  const auto hit = Clock::now();
  s.engine.send("ponderhit\n");
  Lines lines = s.until_bestmove(from);
  const double after_hit = std::chrono::duration<double>(Clock::now() - hit).count();
  EXPECT_LT(after_hit, 1.0) << "the clock of 2 s counts from ponderhit";
  ASSERT_FALSE(lines.empty());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex(R"(^bestmove ([a-h][1-8][a-h][1-8]) ponder ([a-h][1-8][a-h][1-8]))")))
      << lines.back();
  int side = testing::setup(Start);
  testing::play(side, "e2e4");
  side = OpponentOf[side];
  testing::play(side, m[1].str());
  side = OpponentOf[side];
  bool legal = false;
  const MoveList replies = testing::legal_moves(side);
  for (int i = 0; i <= replies.last; ++i) legal = legal || move_text(replies.moves[i]) == m[2].str();
  EXPECT_TRUE(legal) << lines.back();

  from = s.mark();
  const auto miss = Clock::now();
  s.engine.send("position startpos moves e2e4 d7d5\ngo ponder wtime 60000 btime 60000\nstop\n");
  s.until_bestmove(from);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - miss).count(), 1.0);

  // A ponder search that has nothing left to find waits for ponderhit before its bestmove.
  from = s.mark();
  s.engine.send("position fen " + MateInOne + "\ngo ponder wtime 60000 btime 60000\nisready\n");
  ASSERT_TRUE(s.engine.wait_for("readyok", 5, from));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  s.engine.wait_for("\n", 0.1, s.mark());
  EXPECT_EQ(s.engine.output().find("bestmove", from), std::string::npos);
  s.engine.send("ponderhit\n");
  const Lines mated = s.until_bestmove(from);
  ASSERT_FALSE(mated.empty());
  EXPECT_NE(mated.back().find("bestmove h1h8"), std::string::npos);
}

}  // namespace
}  // namespace tarvok
