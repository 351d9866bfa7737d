// The limits a UCI interface puts on a search, through the real engine in
// both styles: go nodes, go mate and go searchmoves end or restrict the search
// without a stop, and a fixed time per move is used.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/transcript.h"
#include "support/engine_process.h"

namespace tarvok {
namespace {

using testing::EngineProcess;
using Lines = std::vector<std::string>;

const std::vector<std::string> Styles = {"classic", "strong"};
// White mates in two (checked with fairy-stockfish), and not in one.
const std::string MateInTwo = "k7/8/4M3/1M6/7p/4K3/8/7R w - - 0 1";

Lines lines_of(const std::string& text) { return testing::complete_lines(text); }

// The value after `key` in an info line, or -1.
long long field(const std::string& line, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(" " + key + " (-?\\d+)"))) return -1;
  return std::stoll(m[1].str());
}

// A UCI engine in `style` with the input left open, so that only the search
// itself (not the end of input) can end a go without a clock.
struct Session {
  EngineProcess engine{TARVOK_BINARY, {}};
  explicit Session(const std::string& style) {
    engine.send("uci\nsetoption name Style value " + style + "\nisready\n");
    EXPECT_TRUE(engine.wait_for("readyok", 10));
  }
  // Sends the commands and returns the lines written up to and including the bestmove.
  Lines search(const std::string& commands, double seconds = 20) {
    const std::size_t from = engine.output().size();
    engine.send(commands);
    EXPECT_TRUE(engine.wait_for("bestmove", seconds, from)) << "no bestmove without stop\n" << engine.output().substr(from);
    engine.wait_for("\n", 1, engine.output().find("bestmove", from));
    return lines_of(engine.output().substr(from));
  }
  ~Session() { engine.send("quit\n"); }
};

Lines words(const std::string& text) {
  std::istringstream in(text);
  Lines found;
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

std::string bestmove(const Lines& lines) {
  for (const std::string& line : lines)
    if (line.rfind("bestmove ", 0) == 0) return line.substr(9, line.find(' ', 9) - 9);
  return "";
}

TEST(UciLimits, GoNodesEndsTheSearchNearTheLimit) {
  for (const std::string& style : Styles) {
    SCOPED_TRACE(style);
    Session s(style);
    for (const long long limit : {1LL, 3000LL, 20000LL}) {
      const Lines lines = s.search("position startpos moves e2e4\ngo nodes " + std::to_string(limit) + "\n");
      EXPECT_FALSE(bestmove(lines).empty());
      for (const std::string& line : lines)
        if (line.rfind("info depth", 0) == 0) {
          EXPECT_LE(field(line, "nodes"), limit + 4096) << line;
        }
    }
  }
}

TEST(UciLimits, GoMateStopsOnceTheMateIsFound) {
  for (const std::string& style : Styles) {
    SCOPED_TRACE(style);
    Session s(style);
    const Lines lines = s.search("position fen " + MateInTwo + "\ngo mate 2\n");
    std::string last;
    for (const std::string& line : lines)
      if (line.rfind("info depth", 0) == 0) last = line;
    // The classic style shows a mate's distance only with a line that ends in
    // mate, and a flat mate score otherwise.
    if (style == "strong") EXPECT_NE(last.find("score mate 2 "), std::string::npos) << last;
    else EXPECT_TRUE(last.find("score mate ") != std::string::npos || last.find("score cp 10000 ") != std::string::npos) << last;
    EXPECT_EQ(bestmove(lines), last.substr(last.find(" pv ") + 4, 4)) << last;
  }
}

// The last info line with a depth before the bestmove.
std::string last_iteration(const Lines& lines) {
  std::string last;
  for (const std::string& line : lines)
    if (line.rfind("info depth", 0) == 0 && line.find(" pv ") != std::string::npos) last = line;
  return last;
}

// The strong style: go mate N answers with the first move of a proven mate in
// at most N moves; with no such mate it searches to its other limits; and a
// mate found under a fixed depth or in analysis does not end the search.
TEST(UciLimits, StrongMatesAndTheOtherLimits) {
  Session s("strong");
  struct Case {
    std::string fen;
    std::string go;
    int mate;           // the mate shown last
    std::string first;  // the first moves of a mate that short (fairy-stockfish)
  };
  const Case cases[] = {
      {"1mb3mr/2pp2pp/rp3p2/p2PP3/1P2kB1R/b2K4/2P1P1P1/RM1Q1BM1 w - - 0 15", "mate 3", 3, "f4d2 d1d2"},
      {"rmb2bmr/2pp1ppp/1p6/p3P3/3P3R/P3B1k1/1PP1P1P1/RM1QKBM1 w Q - 1 11", "mate 2", 2, "d1d3"},
      {"r3q2r/m1p1pp1m/pp1p1b2/5bpp/P2P1P2/1Pk1B1P1/2P1PQKP/R1M2B1R w - - 1 18", "mate 4 nodes 50000000", 2, "e3d2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const Lines lines = s.search("position fen " + c.fen + "\ngo " + c.go + "\n");
    const std::string last = last_iteration(lines);
    EXPECT_NE(last.find(" score mate " + std::to_string(c.mate) + " "), std::string::npos) << last;
    EXPECT_NE(c.first.find(bestmove(lines)), std::string::npos) << bestmove(lines);
    EXPECT_EQ(bestmove(lines).size(), 4u);
    EXPECT_LT(field(last, "nodes"), 50000000) << "the proven mate ends the search";
  }

  // No mate at the start: go mate 1 runs to the end of its time.
  auto start = std::chrono::steady_clock::now();
  Lines lines = s.search("position startpos\ngo mate 1 movetime 400\n");
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
            300);
  EXPECT_EQ(bestmove(lines), last_iteration(lines).substr(last_iteration(lines).find(" pv ") + 4, 4));

  // A fixed depth is searched to its end.
  lines = s.search("position fen " + MateInTwo + "\ngo depth 11\n");
  EXPECT_EQ(field(last_iteration(lines), "depth"), 11);
  EXPECT_NE(last_iteration(lines).find(" score mate 2 "), std::string::npos) << last_iteration(lines);

  // Analysis goes on past the proven mate until stop.
  const std::size_t from = s.engine.output().size();
  s.engine.send("position fen " + MateInTwo + "\ngo infinite\n");
  EXPECT_TRUE(s.engine.wait_for("info depth 8 ", 20, from));
  EXPECT_EQ(s.engine.output().find("bestmove", from), std::string::npos);
  lines = s.search("stop\n");
  EXPECT_FALSE(bestmove(lines).empty());
}

TEST(UciLimits, GoSearchmovesSearchesOnlyThoseMoves) {
  for (const std::string& style : Styles) {
    SCOPED_TRACE(style);
    Session s(style);
    const std::set<std::string> allowed = {"a2a3", "h2h3"};
    // The list ends at the first word that is not a move; a move not legal here is left out.
    const Lines lines = s.search("position startpos\ngo searchmoves a2a3 h2h3 e2e5 depth 5\n");
    EXPECT_TRUE(allowed.count(bestmove(lines))) << bestmove(lines);
    int iterations = 0;
    for (const std::string& line : lines) {
      if (line.rfind("info depth", 0) != 0 || line.find(" pv ") == std::string::npos) continue;
      ++iterations;
      EXPECT_TRUE(allowed.count(line.substr(line.find(" pv ") + 4, 4))) << line;
    }
    EXPECT_GE(iterations, 5);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(field(lines.back(), "depth"), -1);
    // The next go searches every move again.
    const Lines next = s.search("position startpos\ngo depth 4\n");
    EXPECT_FALSE(allowed.count(bestmove(next))) << bestmove(next);
  }
}

// The strong style used to stop a fixed-time search after about 60% of it.
TEST(UciLimits, AFixedTimePerMoveIsUsed) {
  Session s("strong");
  const auto start = std::chrono::steady_clock::now();
  const Lines lines = s.search("position startpos\ngo movetime 600\n");
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(bestmove(lines).empty());
  EXPECT_GE(took, 450);
  EXPECT_LT(took, 2000);
}

// A limited strength plays at once, legal moves, and not always the same one.
TEST(UciLimits, TheStrengthLimitPlaysFastAndVaries) {
  Session s("strong");
  s.engine.send("uci\n");
  ASSERT_TRUE(s.engine.wait_for("option name UCI_Elo type spin default", 5));
  const std::size_t at = s.engine.output().find("option name UCI_Elo type spin default");
  std::smatch m;
  const std::string line = s.engine.output().substr(at, s.engine.output().find('\n', at) - at);
  ASSERT_TRUE(std::regex_search(line, m, std::regex(" min (\\d+) max (\\d+)$"))) << line;
  const std::string lowest = m[1].str();
  const Lines refused = s.search("setoption name UCI_Elo value " + std::to_string(std::stoi(lowest) - 1) +
                                 "\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " + lowest +
                                 "\nposition startpos moves e2e4\ngo wtime 600000 btime 600000\n");
  // A rating below the table is read as its lowest, and the engine says so.
  int clamped = 0;
  for (const std::string& answer : refused)
    clamped += answer == "info string UCI_Elo " + std::to_string(std::stoi(lowest) - 1) + " is out of range (" +
                            lowest + " to " + m[2].str() + "): set to " + lowest;
  EXPECT_EQ(clamped, 1);
  std::set<std::string> played;
  for (int i = 0; i < 12; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const Lines lines = s.search("position startpos moves e2e4\ngo wtime 600000 btime 600000\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    played.insert(bestmove(lines));
    // Only the one line asked for is shown, and the last is the line played,
    // the ponder move its second move.
    std::string last_info;
    for (const std::string& info : lines)
      if (info.rfind("info depth", 0) == 0) {
        EXPECT_LE(field(info, "nodes"), 5000) << info;
        EXPECT_EQ(field(info, "multipv"), 1) << info;
        last_info = info;
      }
    ASSERT_FALSE(last_info.empty());
    const Lines pv = words(last_info.substr(last_info.find(" pv ") + 4));
    const Lines answer = words(lines.back());  // bestmove M [ponder P]
    ASSERT_GE(answer.size(), 2u) << lines.back();
    EXPECT_EQ(pv[0], answer[1]) << last_info << "\n" << lines.back();
    if (answer.size() == 4) {
      ASSERT_GE(pv.size(), 2u) << last_info;
      EXPECT_EQ(pv[1], answer[3]) << last_info << "\n" << lines.back();
    }
  }
  EXPECT_GE(played.size(), 2u) << "the weakest level guesses among its lines";
  // Off again: the full strength takes its time.
  const auto start = std::chrono::steady_clock::now();
  s.search("setoption name UCI_LimitStrength value false\ngo wtime 20000 btime 20000\n");
  EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.2);
}

}  // namespace
}  // namespace tarvok
