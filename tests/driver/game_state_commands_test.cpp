// Sessions with the real engine binary around the commands that replace or
// rewind the game: setboard, new and the take-backs, and what the engine does
// next (search, perft, announcements).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "driver/transcript.h"

namespace tarvok {
namespace {

using testing::run_engine;
using testing::Transcript;
using Lines = std::vector<std::string>;

const std::string StartPosition = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";
const std::regex ThinkingLine(R"(^(\d+) (-?\d+) (\d+) (\d+) ((?:[a-h][1-8][a-h][1-8] )*)$)");

struct Thinking {
  int depth;
  int score;
};

// The searches of a session, in order: the thinking lines of each and the move it played.
struct Search {
  std::vector<Thinking> lines;
  std::string move;
};

std::vector<Search> searches(const Transcript& t) {
  std::vector<Search> found(1);
  for (const std::string& line : t.lines()) {
    std::smatch m;
    if (std::regex_match(line, m, ThinkingLine)) {
      found.back().lines.push_back({std::stoi(m[1]), std::stoi(m[2])});
    } else if (line.rfind("move ", 0) == 0) {
      found.back().move = line.substr(5);
      found.emplace_back();
    }
  }
  if (found.back().lines.empty()) found.pop_back();
  return found;
}

bool contains(const Lines& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// ---------------------------------------------------------------- setboard

TEST(SetUpPosition, StartsFromTheEvaluationStateOfANewGame) {
  // The King hunt of the first position brings the mating phase; the start
  // position set up after it must be searched as in a fresh process.
  const std::string start = "set_depth 3\nsetboard " + StartPosition + "\ngo\nquit\n";
  const Transcript fresh = run_engine(start);
  const Transcript after =
      run_engine("set_depth 3\nsetboard 8/8/8/3k4/8/8/4R3/4K3 w - - 0 60\ngo\n" + start.substr(12));
  ASSERT_TRUE(fresh.clean_exit()) << fresh.describe();
  ASSERT_TRUE(after.clean_exit()) << after.describe();
  const std::vector<Search> expected = searches(fresh);
  const std::vector<Search> got = searches(after);
  ASSERT_EQ(expected.size(), 1u) << fresh.describe();
  ASSERT_GE(got.size(), 2u) << after.describe();
  EXPECT_EQ(got[1].move, expected[0].move) << after.output;
  // The evaluation's noise moves scores by a few points, the phase by tens.
  ASSERT_FALSE(got[1].lines.empty());
  EXPECT_EQ(got[1].lines.back().depth, 3);
  EXPECT_NEAR(got[1].lines.back().score, expected[0].lines.back().score, 5) << after.output;
  EXPECT_NEAR(got[1].lines.front().score, expected[0].lines.front().score, 5) << after.output;
}

TEST(SetUpPosition, WithoutALegalMoveGoAnnouncesTheResult) {
  struct Case {
    const char* name;
    const char* fen;
    bool xboard;
    Lines wanted;
  };
  const std::vector<Case> cases = {
      {"mate", "k2Q4/8/8/8/8/8/8/7K b - - 1 1", false, {"computer mates"}},
      {"mate, xboard", "k2Q4/8/8/8/8/8/8/7K b - - 1 1", true, {"computer mates", "1-0 {White mates}"}},
      {"Black mates", "7k/8/8/8/8/8/8/K2q4 w - - 1 1", true, {"computer mates", "0-1 {Black mates}"}},
      {"stalemate", "k7/8/3Q4/8/8/8/8/7K b - - 1 1", false, {"draw"}},
      {"stalemate, xboard", "k7/8/3Q4/8/8/8/8/7K b - - 1 1", true, {"draw", "1/2-1/2 {Stalemate}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Transcript t =
        run_engine(std::string(c.xboard ? "xboard\n" : "") + "setboard " + c.fen + "\ngo\nping 7\nquit\n");
    ASSERT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    for (const std::string& wanted : c.wanted) EXPECT_TRUE(contains(lines, wanted)) << wanted << "\n" << t.output;
    EXPECT_TRUE(contains(lines, "pong 7")) << t.output;
    EXPECT_TRUE(searches(t).empty() || searches(t).back().move.empty()) << "a move was played\n" << t.output;
  }
}

TEST(SetUpPosition, EveryLegalMoveOfACrowdedPositionIsAccepted) {
  // 214 legal moves (Fairy-Stockfish agrees). The last ones generated, the
  // Queen d7's, all leave Black stalemated; the search finds a mate.
  const std::string fen = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBMM1KB1 w - - 0 1";
  for (const char* move : {"d7a7", "d7d3"}) {
    SCOPED_TRACE(move);
    const Transcript t = run_engine("force\nsetboard " + fen + "\nlist\n" + move + "\nquit\n");
    ASSERT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    const auto listed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.size() > 200; });
    ASSERT_NE(listed, lines.end()) << t.output;
    EXPECT_EQ(std::count(listed->begin(), listed->end(), ' '), 214);
    EXPECT_FALSE(contains(lines, std::string("Error (unknown command): ") + move)) << t.output;
    EXPECT_TRUE(contains(lines, "draw")) << t.output;
  }
  const Transcript t = run_engine("xboard\nsd 2\nsetboard " + fen + "\ngo\nquit\n");
  ASSERT_TRUE(t.clean_exit()) << t.describe();
  EXPECT_TRUE(contains(t.lines(), "1-0 {White mates}")) << t.output;
}

// ---------------------------------------------------------------- new

TEST(NewGame, PerftInTheSameInputCountsWhiteInTheNewPosition) {
  const Transcript t = run_engine("force\ne2e4\nnew\nperft 1\nquit\n");
  ASSERT_TRUE(t.clean_exit()) << t.describe();
  const Lines lines = t.lines();
  EXPECT_TRUE(contains(lines, "e2e4: 1")) << t.output;
  EXPECT_TRUE(contains(lines, "e1f3: 1")) << t.output;
  EXPECT_FALSE(contains(lines, "e7e5: 1")) << t.output;
  EXPECT_TRUE(contains(lines, "Nodes: 18")) << t.output;
}

// ---------------------------------------------------------------- take-backs

TEST(TakeBack, UndoAfterTheGameEndLetsTheEnginePlayAgain) {
  // The third repetition ends the game; two undos take the game back to
  // before it, and go then plays a move (undo and remove alike).
  std::string shuffle = "xboard\nforce\n";
  for (int i = 0; i < 3; ++i) shuffle += "e1f3\ne8f6\nf3e1\nf6e8\n";
  for (const char* back : {"undo\nundo\n", "remove\n"}) {
    SCOPED_TRACE(back);
    const Transcript t = run_engine(shuffle + back + "go\nping 1\nquit\n");
    ASSERT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    ASSERT_TRUE(contains(lines, "1/2-1/2 {3-fold repetition}")) << t.output;
    const std::vector<Search> played = searches(t);
    ASSERT_EQ(played.size(), 1u) << t.output;
    EXPECT_FALSE(played[0].move.empty()) << t.output;
    EXPECT_TRUE(contains(lines, "pong 1")) << t.output;
  }
}

}  // namespace
}  // namespace tarvok
