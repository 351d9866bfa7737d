// What the engine does with input while it thinks, through the real binary:
// `?` moves at once, quit exits at once, the commands that change the game
// stop the search without a move, ping waits for the move, the end of input
// lets the search finish, and xboard's analysis follows the position.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using tarvok::testing::EngineProcess;

// A long search: 100 seconds a move and no depth limit short of 31.
const std::string LongSearch = "xboard\nprotover 2\nst 100\n";

bool exited_cleanly(EngineProcess& engine, double seconds) {
  const int status = engine.wait_exit(seconds);
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The thinking lines ("depth score time nodes moves") after offset `from`.
std::vector<std::vector<std::string>> thinking_after(const std::string& output, std::size_t from) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(output.substr(from));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    if (fields.size() >= 5 && fields[0].find_first_not_of("0123456789") == std::string::npos) lines.push_back(fields);
  }
  return lines;
}

// Waits until the analysis has restarted (a depth-1 line) after offset `from`
// and its latest run has reached depth 3 with a first move that `wanted`
// accepts. Returns that run's last complete line, or nothing after 10 s.
// Lines of an earlier position may still arrive after `from`; only the run
// after the last restart counts.
std::vector<std::string> latest_analysis(EngineProcess& engine, std::size_t from,
                                         const std::function<bool(const std::string&)>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string complete = engine.output().substr(0, engine.output().rfind('\n') + 1);
    const std::size_t restart = complete.rfind("\n1 ");
    if (restart != std::string::npos && restart + 1 >= from) {
      const auto run = thinking_after(complete, restart + 1);
      if (!run.empty() && std::stoi(run.back()[0]) >= 3 && wanted(run.back()[4])) return run.back();
    }
    if (std::chrono::steady_clock::now() >= deadline) return {};
    engine.wait_for("\n", 0.2, engine.output().size());
  }
}

bool whites_move(const std::string& move) { return move[1] == '1' || move[1] == '2'; }
bool blacks_move(const std::string& move) { return move[1] == '7' || move[1] == '8'; }

// Both styles share the reader and the stop test, so every case runs for each.
class InputWhileThinking : public ::testing::TestWithParam<std::vector<std::string>> {};

INSTANTIATE_TEST_SUITE_P(Styles, InputWhileThinking,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--style=strong"}),
                         [](const auto& info) { return info.param.empty() ? "Classic" : "Strong"; });

TEST_P(InputWhileThinking, QuestionMarkMovesNowAndPingIsAnsweredAfterTheMove) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  ASSERT_TRUE(engine.started());
  engine.send(LongSearch + "new\ne2e4\n");
  ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
  engine.send("ping 9\n?\n");
  ASSERT_TRUE(engine.wait_for("pong 9", 3)) << "? must end the search at once\n" << engine.output();
  const std::size_t move = engine.output().find("\nmove ");
  ASSERT_NE(move, std::string::npos) << engine.output();
  EXPECT_LT(move, engine.output().find("pong 9")) << "ping waits until the move is played";
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

TEST_P(InputWhileThinking, QuitExitsAtOnceWithoutAMove) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send(LongSearch + "go\n");
  ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 2)) << engine.output();
  EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << engine.output();
}

TEST_P(InputWhileThinking, ForceStopsTheSearchAndTheNextMovesAreTheInterfaces) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send(LongSearch + "go\n");
  ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
  engine.send("force\nping 3\n");
  ASSERT_TRUE(engine.wait_for("pong 3", 2)) << engine.output();
  EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << "force plays no move\n" << engine.output();
  // White's move is the interface's now; then the engine answers for Black.
  const std::size_t from = engine.output().size();
  engine.send("e2e4\nst 1\ngo\n");
  ASSERT_TRUE(engine.wait_for("Nodes = ", 5, from)) << engine.output();
  const std::string reply = engine.output().substr(engine.output().find("\nmove ", from) + 6, 4);
  EXPECT_TRUE(reply[1] == '7' || reply[1] == '8') << "a Black move: " << reply << engine.output();
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

// Black to move with the white queen en prise to the pawn on e6.
const std::string QueenEnPrise = "rmbqkbmr/pppp1ppp/4p3/3Q4/8/8/PPPPPPPP/RMB1KBMR b KQkq - 0 1";

// The first move of the last move line after `from`, e.g. "e7e5".
std::string move_after(const std::string& output, std::size_t from) {
  const std::size_t at = output.find("\nmove ", from);
  return at == std::string::npos ? "" : output.substr(at + 6, 4);
}

// Each command that changes the game stops the engine's search (Black's
// answer to e2e4) without a move and then takes effect. Where the engine is
// left to move it thinks again (`?` then plays); elsewhere a depth-2 `go`
// shows which position and side the command left.
TEST(CommandsWhileThinking, GameCommandsStopTheSearchWithoutAMoveAndTakeEffect) {
  struct Case {
    std::string command;
    bool thinks_again;
    std::string reply;  // the next move ("?2": any from the second rank); empty: not checked
  };
  const Case cases[] = {
      {"new", false, "?2"},       {"undo", false, "?2"},           {"setboard " + QueenEnPrise, true, "e6d5"},
      {"black", true, "?7"},      {"remove", true, "?7"},          {"result 1-0 {x}", false, ""},
      {"white", false, "?7"},
  };
  for (const Case& c : cases) {
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send(LongSearch + "new\ne2e4\n");
    ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
    std::size_t from = engine.output().size();
    engine.send(c.command + "\n");
    if (c.thinks_again) {
      ASSERT_TRUE(engine.wait_for("\n3 ", 5, from)) << c.command << " must start a new search\n" << engine.output();
      engine.send("?\n");
    } else {
      engine.send("ping 4\n");
      ASSERT_TRUE(engine.wait_for("pong 4", 2, from)) << c.command << " must stop the search\n" << engine.output();
      engine.send("sd 2\ngo\n");
    }
    ASSERT_TRUE(engine.wait_for("Nodes = ", 5, from)) << c.command << "\n" << engine.output();
    const std::string output = engine.output();
    EXPECT_EQ(output.find("\nmove "), output.rfind("\nmove ")) << c.command << ": the stopped search plays no move";
    const std::string reply = move_after(output, from);
    if (c.reply.size() == 2) {
      EXPECT_EQ(reply[1], c.reply[1]) << c.command << ": not " << reply;
    } else if (!c.reply.empty()) {
      EXPECT_EQ(reply, c.reply) << c.command << "\n" << output;
    }
    engine.send("quit\n");
    EXPECT_TRUE(exited_cleanly(engine, 3)) << c.command;
  }
}

// Lines that arrive together with a stopping command reach the search that a
// later one of them starts: here go starts one and quit must end it at once.
TEST(CommandsWhileThinking, AQuitQueuedBehindARestartEndsTheNewSearch) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send(LongSearch + "go\n");
  ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
  engine.send("force\ngo\nquit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3)) << engine.output();
  EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << engine.output();
}

// quit ends the engine at once also behind a command that starts another
// search when this one is over (here analysis).
TEST_P(InputWhileThinking, QuitBehindAnalyzeEndsTheEngine) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send("xboard\nprotover 2\nst 30\ngo\n");
  ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
  engine.send("analyze\nquit\n");
  EXPECT_TRUE(exited_cleanly(engine, 2)) << engine.output();
}

TEST_P(InputWhileThinking, EndOfInputLetsTheSearchFinishAndPlay) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send("xboard\nst 1\ngo\n");
  engine.close_input();
  EXPECT_TRUE(exited_cleanly(engine, 5)) << engine.output();
  EXPECT_NE(engine.output().find("\nmove "), std::string::npos) << engine.output();
}

// An endless analysis that nobody can stop any more ends with the input.
TEST_P(InputWhileThinking, EndOfInputEndsAnAnalysis) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send("xboard\nprotover 2\nanalyze\n");
  ASSERT_TRUE(engine.wait_for("\n3 ", 10)) << engine.output();
  engine.close_input();
  EXPECT_TRUE(exited_cleanly(engine, 3)) << engine.output();
}

// xboard reads the time field in centiseconds; the console shows seconds.
TEST_P(InputWhileThinking, ThinkingTimeInTheProtocolsUnits) {
  for (const bool xboard : {true, false}) {
    EngineProcess engine(TARVOK_BINARY, GetParam());
    engine.send(std::string(xboard ? "xboard\n" : "") + "st 1\ngo\n");
    ASSERT_TRUE(engine.wait_for("Nodes = ", 5)) << engine.output();
    const auto lines = thinking_after(engine.output(), 0);
    ASSERT_GE(lines.size(), 4u) << engine.output();
    const int time = std::stoi(lines.back()[2]);
    if (xboard) {
      EXPECT_GE(time, 10) << "a search of about a second shows tens of centiseconds\n" << engine.output();
      EXPECT_LE(time, 150) << engine.output();
    } else {
      EXPECT_LE(time, 1) << engine.output();
    }
    engine.send("quit\n");
    EXPECT_TRUE(exited_cleanly(engine, 3));
  }
}

// Analysis: endless searches that print a line per iteration, follow moves,
// undo and new, answer `.` with a status line and end with exit.
TEST_P(InputWhileThinking, AnalysisFollowsThePositionAndAnswersStatus) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send("xboard\nprotover 2\n");
  ASSERT_TRUE(engine.wait_for("analyze=1", 3)) << engine.output();
  engine.send("new\nforce\nanalyze\n");
  ASSERT_TRUE(engine.wait_for("\n4 ", 10)) << engine.output();
  std::size_t from = engine.output().size();
  engine.send(".\n");
  ASSERT_TRUE(engine.wait_for("stat01: ", 3, from)) << engine.output();

  // After e2e4 the lines are Black's; after undo White's again.
  from = engine.output().size();
  engine.send("e2e4\n");
  EXPECT_FALSE(latest_analysis(engine, from, blacks_move).empty()) << engine.output().substr(from);
  from = engine.output().size();
  engine.send("undo\n");
  EXPECT_FALSE(latest_analysis(engine, from, whites_move).empty()) << engine.output().substr(from);

  // Two moves that arrive together: the analysis follows both.
  from = engine.output().size();
  engine.send("e2e4\ne7e5\n");
  EXPECT_FALSE(latest_analysis(engine, from, whites_move).empty()) << engine.output().substr(from);

  // A new position and a new game restart it too.
  from = engine.output().size();
  engine.send("setboard " + QueenEnPrise + "\n");
  EXPECT_FALSE(latest_analysis(engine, from, [](const std::string& move) { return move == "e6d5"; }).empty())
      << engine.output().substr(from);
  from = engine.output().size();
  engine.send("new\n");
  EXPECT_FALSE(latest_analysis(engine, from, whites_move).empty()) << engine.output().substr(from);

  engine.send("exit\nping 5\n");
  ASSERT_TRUE(engine.wait_for("pong 5", 3)) << engine.output();
  usleep(300000);
  from = engine.output().size();
  engine.send("ping 6\n");
  ASSERT_TRUE(engine.wait_for("pong 6", 3, from)) << engine.output();
  EXPECT_TRUE(thinking_after(engine.output(), from).empty()) << "no analysis after exit";
  EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << "analysis plays no move";
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

// Analysis claims no result: a position in which the game has ended gets one
// line that says why, and the next position the user reaches is analysed.
TEST_P(InputWhileThinking, AnalysisShowsAFinishedPositionAndClaimsNothing) {
  struct Case {
    std::string fen;
    std::string moves;   // the last one ends the game
    std::string shown;   // in the one line
    std::string after;   // brings a position that is analysed again (not one seen twice before)
  };
  const std::vector<Case> cases = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 60", "e1f3 e8f6 f3e1 f6e8 e1f3 e8f6 f3e1 f6e8", "{3-fold repetition}",
       "d1d5"},
      {"k7/8/8/P3B3/8/8/8/4K2R w - - 0 1", "h1h8", "{checkmate}", "undo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EngineProcess engine(TARVOK_BINARY, GetParam());
    engine.send("xboard\nprotover 2\nsetboard " + c.fen + "\nanalyze\n");
    ASSERT_TRUE(engine.wait_for("\n1 ", 10)) << engine.output();
    std::string moves;
    for (char ch : c.moves) moves += ch == ' ' ? '\n' : ch;
    engine.send(moves + "\n");
    ASSERT_TRUE(engine.wait_for(c.shown, 10)) << engine.output();
    const std::size_t shown = engine.output().find(c.shown);
    // Depth 0: nothing is searched, and xboard clears its placeholder row.
    const std::size_t line_start = engine.output().rfind('\n', shown) + 1;
    EXPECT_EQ(engine.output().substr(line_start, 2), "0 ") << engine.output();
    usleep(300000);
    EXPECT_TRUE(thinking_after(engine.output(), shown).empty()) << "one line, then the engine waits\n" << engine.output();
    // The status tells of no search, not of the analysis before the move.
    engine.send(".\n");
    ASSERT_TRUE(engine.wait_for("stat01: ", 3, shown)) << engine.output();
    std::istringstream status(engine.output().substr(engine.output().find("stat01: ", shown) + 8));
    long long centiseconds = -1, nodes = -1, depth = -1, left = -1, total = -1;
    status >> centiseconds >> nodes >> depth >> left >> total;
    EXPECT_LT(centiseconds, 300) << engine.output();
    EXPECT_EQ(depth, 0) << engine.output();
    EXPECT_EQ(total, 0) << engine.output();
    engine.send(c.after + "\n");
    EXPECT_TRUE(engine.wait_for("\n1 ", 10, shown)) << "the next position is analysed\n" << engine.output();
    for (const char* claim : {"1-0", "0-1", "1/2-1/2", "computer mates", "Claim a draw"})
      EXPECT_EQ(engine.output().find(claim), std::string::npos) << claim << "\n" << engine.output();
    engine.send("quit\n");
    EXPECT_TRUE(exited_cleanly(engine, 3));
  }
}

// xboard opens its analysis window with a placeholder row (depth 0, "#")
// that it clears only when a second line of depth 1 with nodes comes: the
// analysis starts with two, and then one line a depth. A game's search keeps
// its one line a depth.
TEST_P(InputWhileThinking, AnalysisStartsWithTwoLinesOfDepthOne) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  engine.send("xboard\nprotover 2\nnew\npost\nanalyze\n");
  ASSERT_TRUE(engine.wait_for("\n4 ", 10)) << engine.output();
  engine.send("exit\nping 7\n");
  ASSERT_TRUE(engine.wait_for("pong 7", 5)) << engine.output();
  const std::size_t game = engine.output().find("pong 7");
  engine.send("sd 3\ngo\n");
  ASSERT_TRUE(engine.wait_for("\nmove ", 10)) << engine.output();
  const std::string output = engine.output();
  const auto depths = [&](std::size_t from, std::size_t to) {
    std::vector<std::string> seen;
    for (const auto& line : thinking_after(output.substr(0, to), from)) {
      seen.push_back(line[0]);
      EXPECT_NE(line[3], "0") << "xboard takes a line without nodes for an information line\n" << output;
    }
    return seen;
  };
  auto analysis = depths(0, game);
  ASSERT_GE(analysis.size(), 5u) << output;
  analysis.resize(5);
  EXPECT_EQ(analysis, (std::vector<std::string>{"1", "1", "2", "3", "4"})) << output;
  EXPECT_EQ(depths(game, output.size()), (std::vector<std::string>{"1", "2", "3"})) << output;
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

// Leaving analysis the engine waits, even with its side to move, until go.
TEST(XboardAnalysis, ExitLeavesTheEngineInForceMode) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("xboard\nprotover 2\nanalyze\ne2e4\nexit\n");
  usleep(1000000);
  engine.send("ping 1\n");
  ASSERT_TRUE(engine.wait_for("pong 1", 3)) << engine.output();
  EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << engine.output();
  engine.send("st 1\ngo\n");
  EXPECT_TRUE(engine.wait_for("\nmove ", 5)) << "go hands the move to the engine\n" << engine.output();
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

TEST(XboardMoves, AnIllegalMoveIsAnsweredInTheProtocolsForm) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("xboard\nnew\nforce\ne2e5\nvariant knightmate\nping 1\n");
  ASSERT_TRUE(engine.wait_for("pong 1", 3)) << engine.output();
  EXPECT_NE(engine.output().find("\nIllegal move: e2e5\n"), std::string::npos) << engine.output();
  EXPECT_EQ(engine.output().find("Illegal move: variant"), std::string::npos) << "other words stay unanswered";
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

// A move from the interface is a word of its own: e2e4 with text after it is
// refused as a whole, and White is still to move.
TEST(XboardMoves, AMoveWithTrailingTextIsNoMove) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("xboard\nnew\nforce\ne2e4xyz\ne7e5\ne2e4\ne7e5q\ne7e5\nping 1\n");
  ASSERT_TRUE(engine.wait_for("pong 1", 3)) << engine.output();
  const std::string& out = engine.output();
  EXPECT_NE(out.find("\nIllegal move: e2e4xyz\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nIllegal move: e7e5\n"), std::string::npos) << "e2e4xyz was played\n" << out;
  EXPECT_NE(out.find("\nIllegal move: e7e5q\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Illegal move: e2e4\n"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("Illegal move: e7e5\n"), out.find("Illegal move: e7e5\n")) << "e7e5 is legal after e2e4\n" << out;
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
}

}  // namespace
