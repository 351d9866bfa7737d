// xboard sessions of the strong style through the real engine: pondering
// (hard, the expected reply as a hit, other input ending it), several lines
// in analysis (MultiPV) and the root moves that exclude and include leave in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/transcript.h"
#include "support/engine_process.h"

namespace tarvok {
namespace {

using testing::EngineProcess;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

Lines lines_of(const std::string& text) { return testing::complete_lines(text); }

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A thinking line: depth, score, time, nodes, then the moves.
bool is_thinking(const std::string& line) {
  const std::vector<std::string> w = words_of(line);
  return w.size() >= 5 && std::isdigit(static_cast<unsigned char>(w[0][0])) && w[4].size() == 4;
}

struct Session {
  EngineProcess engine{TARVOK_BINARY, {}};
  Session() {
    engine.send("xboard\nprotover 2\noption Style=Strong\nnew\npost\nping 1\n");
    EXPECT_TRUE(engine.wait_for("pong 1", 10));
  }
  std::size_t mark() const { return engine.output().size(); }
  Lines since(std::size_t from) const { return lines_of(engine.output().substr(from)); }
  ~Session() { engine.send("quit\n"); }
};

// The engine's move after `from`, and the reply it expects (which `hint`
// tells while it ponders on it).
void engine_move(Session& s, std::size_t from, std::string& move, std::string& expected) {
  ASSERT_TRUE(s.engine.wait_for("\nmove ", 20, from)) << s.engine.output().substr(from);
  s.engine.wait_for("\n", 1, s.engine.output().find("\nmove ", from) + 1);
  for (const std::string& line : s.since(from))
    if (line.rfind("move ", 0) == 0) move = line.substr(5);
  const std::size_t asked = s.mark();
  s.engine.send("hint\n");
  ASSERT_TRUE(s.engine.wait_for("Hint: ", 3, asked)) << s.engine.output().substr(from);
  s.engine.wait_for("\n", 1, s.engine.output().find("Hint: ", asked));
  const std::size_t at = s.engine.output().find("Hint: ", asked) + 6;
  expected = s.engine.output().substr(at, s.engine.output().find('\n', at) - at);
  EXPECT_EQ(expected.size(), 4u) << expected;
}

TEST(XboardPonder, TheExpectedReplyIsAHitAndOtherInputEndsThePondering) {
  Session s;
  s.engine.send("hard\nlevel 0 1 0\ntime 6000\notim 6000\n");
  std::size_t from = s.mark();
  s.engine.send("e2e4\n");
  std::string move, expected;
  engine_move(s, from, move, expected);

  // It thinks while the opponent does: half a second of processor time comes
  // within moments on an idle machine, within a few seconds on a loaded one.
  const double cpu = s.engine.cpu_seconds();
  for (int waited = 0; waited < 60 && s.engine.cpu_seconds() - cpu <= 0.5; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(s.engine.cpu_seconds() - cpu, 0.5) << "pondering uses the opponent's time";
  from = s.mark();
  const auto hit = Clock::now();
  s.engine.send("time 5900\notim 5800\n" + expected + "\n");
  std::string second, next_expected;
  engine_move(s, from, second, next_expected);
  // The hit turns the pondering into the move's own search, which ends within
  // the longest a move may take with 59 s left (under 8 s), not on its own.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - hit).count(), 10.0);
  EXPECT_EQ(s.engine.output().find("Illegal", from), std::string::npos) << s.engine.output().substr(from);

  // Other input ends the pondering and takes effect; no move is played for it.
  from = s.mark();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.engine.send("ping 7\n");
  ASSERT_TRUE(s.engine.wait_for("pong 7", 3, from)) << s.engine.output().substr(from);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.engine.wait_for("\n", 0.1, s.mark());
  EXPECT_EQ(s.engine.output().find("\nmove ", from), std::string::npos) << s.engine.output().substr(from);
  // The game goes on: the expected move, now sent, is answered as any move is.
  from = s.mark();
  s.engine.send("time 5700\notim 5600\n" + next_expected + "\n");
  engine_move(s, from, move, expected);

  // easy: no more pondering.
  s.engine.send("easy\nping 8\n");
  ASSERT_TRUE(s.engine.wait_for("pong 8", 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double idle = s.engine.cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_LT(s.engine.cpu_seconds() - idle, 0.3);
}

// The first moves of the analysis lines that follow the `pong` of `ping`.
std::set<std::string> analysed_moves(Session& s, const std::string& commands, int ping, int depth) {
  const std::size_t from = s.mark();
  s.engine.send(commands + "ping " + std::to_string(ping) + "\n");
  const std::string pong = "pong " + std::to_string(ping);
  EXPECT_TRUE(s.engine.wait_for(pong, 5, from));
  const std::size_t start = s.engine.output().find(pong, from);
  EXPECT_TRUE(s.engine.wait_for("\n" + std::to_string(depth) + " ", 20, start)) << s.engine.output().substr(start);
  std::set<std::string> firsts;
  for (const std::string& line : lines_of(s.engine.output().substr(start)))
    if (is_thinking(line)) firsts.insert(words_of(line)[4]);
  return firsts;
}

TEST(XboardAnalysis, ExcludeAndIncludeChooseTheRootMoves) {
  Session s;
  // Two lines a depth, so that both included moves show whichever is better.
  s.engine.send("option MultiPV=2\nanalyze\n");
  using Set = std::set<std::string>;
  EXPECT_EQ(analysed_moves(s, "exclude all\ninclude a2a3\ninclude h2h3\n", 2, 4), (Set{"a2a3", "h2h3"}));
  const Set without = analysed_moves(s, "include all\nexclude d2d4\nexclude c2c3\nexclude e2e4\n", 3, 4);
  EXPECT_FALSE(without.empty());
  for (const char* m : {"d2d4", "c2c3", "e2e4"}) EXPECT_FALSE(without.count(m)) << m;
  // A new position starts with every move in again.
  const Set after_move = analysed_moves(s, "exclude all\ninclude b2b3\ne2e4\n", 4, 3);
  EXPECT_GE(after_move.size(), 1u);
  EXPECT_FALSE(after_move.count("b2b3"));
  s.engine.send("exit\n");
}

// With every root move excluded, at once or one by one, the analysis searches
// nothing and shows no move, in either style; a move let in again is analysed
// alone.
TEST(XboardAnalysis, EveryMoveExcludedSearchesNothing) {
  // The White King on a1 has two moves: a1b3 and a1c2.
  const std::string kings = "k7/8/8/8/8/8/8/K7 w - - 0 1";
  for (const std::string style : {"Classic", "Strong"}) {
    for (const std::string excluding : {"exclude all\n", "exclude a1b3\nexclude a1c2\n"}) {
      SCOPED_TRACE(style + ": " + excluding);
      EngineProcess engine{TARVOK_BINARY, {}};
      engine.send("xboard\nprotover 2\noption Style=" + style + "\nnew\npost\nforce\nsetboard " + kings +
                  "\nanalyze\n" + excluding + "ping 2\n");
      ASSERT_TRUE(engine.wait_for("pong 2", 10)) << engine.output();
      const std::size_t from = engine.output().find("pong 2");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      engine.wait_for("\n", 0.1, engine.output().size());
      const Lines excluded = lines_of(engine.output().substr(from));
      for (const std::string& line : excluded) EXPECT_FALSE(is_thinking(line)) << line;
      EXPECT_NE(std::find(excluded.begin(), excluded.end(), "0 0 0 0 {every move excluded}"), excluded.end())
          << engine.output().substr(from);

      const std::size_t again = engine.output().size();
      engine.send("include a1c2\nping 3\n");
      ASSERT_TRUE(engine.wait_for("pong 3", 5, again));
      const std::size_t start = engine.output().find("pong 3", again);
      ASSERT_TRUE(engine.wait_for("\n4 ", 10, start)) << engine.output().substr(start);
      std::set<std::string> firsts;
      for (const std::string& line : lines_of(engine.output().substr(start)))
        if (is_thinking(line)) firsts.insert(words_of(line)[4]);
      EXPECT_EQ(firsts, (std::set<std::string>{"a1c2"}));
      engine.send("exit\nquit\n");
    }
  }
}

TEST(XboardAnalysis, MultiPvGivesThatManyLinesPerDepth) {
  Session s;
  const std::size_t from = s.mark();
  s.engine.send("option MultiPV=3\nanalyze\n");
  ASSERT_TRUE(s.engine.wait_for("\n5 ", 20, from));
  std::vector<std::set<std::string>> by_depth(6);
  std::vector<int> count(6, 0);
  for (const std::string& line : s.since(from)) {
    if (!is_thinking(line)) continue;
    const int depth = std::stoi(words_of(line)[0]);
    if (depth > 4) break;
    by_depth[static_cast<std::size_t>(depth)].insert(words_of(line)[4]);
    ++count[static_cast<std::size_t>(depth)];
  }
  // Depth 1 has one line more: the line that clears xboard's placeholder row.
  for (int depth = 2; depth <= 4; ++depth) {
    EXPECT_EQ(count[static_cast<std::size_t>(depth)], 3) << depth;
    EXPECT_EQ(by_depth[static_cast<std::size_t>(depth)].size(), 3u) << depth;
  }
  s.engine.send("exit\n");
}

}  // namespace
}  // namespace tarvok
