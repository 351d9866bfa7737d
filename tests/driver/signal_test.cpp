// Signals and the streams around the real binary: interrupts while it waits
// and while it searches, an output nobody reads any more, and input that ends
// in the middle of a line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using tarvok::testing::EngineProcess;

void interrupt(EngineProcess& engine, int times) {
  for (int i = 0; i < times; ++i) {
    ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
    usleep(20000);
  }
}

void expect_clean_exit(EngineProcess& engine) {
  engine.close_input();
  const int status = engine.wait_exit(30);
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Default (the handler swallows the interrupt) and -x (ignored outright).
class Interrupt : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Interrupt, WhileWaitingForInputChangesNothing) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  ASSERT_TRUE(engine.started());
  engine.send("xboard\nping 1\n");
  ASSERT_TRUE(engine.wait_for("pong 1", 20));
  interrupt(engine, 5);
  // Still reading, and a half-typed line survives the interrupts.
  engine.send("ping");
  interrupt(engine, 3);
  engine.send(" 2\nnew\nforce\ne2e4\ngo\n");
  ASSERT_TRUE(engine.wait_for("\nmove ", 60)) << engine.output();
  EXPECT_NE(engine.output().find("pong 2"), std::string::npos) << engine.output();
  expect_clean_exit(engine);
}

TEST_P(Interrupt, DuringASearchTheMoveStillComes) {
  EngineProcess engine(TARVOK_BINARY, GetParam());
  ASSERT_TRUE(engine.started());
  // Interrupts before start-up has set up their handling would end any process.
  engine.send("xboard\nping 1\n");
  ASSERT_TRUE(engine.wait_for("pong 1", 20));
  engine.send("new\nsd 6\ngo\n");
  // Interrupt every 5 ms until the move line arrives.
  int sent_before_move = 0;
  for (int i = 0; i < 12000 && !engine.wait_for("\nmove ", 0.005); ++i) {
    ASSERT_EQ(kill(engine.pid(), SIGINT), 0);
    ++sent_before_move;
  }
  ASSERT_NE(engine.output().find("\nmove "), std::string::npos) << engine.output();
  EXPECT_GE(sent_before_move, 3) << "the search ended before it could be interrupted";
  // The search was not cut short: its depth-6 iteration came before the move.
  const std::size_t deepest = engine.output().find("\n6 ");
  ASSERT_NE(deepest, std::string::npos) << engine.output();
  EXPECT_LT(deepest, engine.output().find("\nmove "));
  engine.send("ping 3\n");
  ASSERT_TRUE(engine.wait_for("pong 3", 20));
  expect_clean_exit(engine);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-x"}),
                         [](const auto& info) { return info.param.empty() ? "Default" : "Ignored"; });

// Once nobody reads its output the engine must not spin: with the default
// action SIGPIPE ends it; with SIGPIPE ignored its writes fail, it keeps
// reading, sits blocked without using the processor, and ends at the end of input.
TEST(ClosedOutput, DefaultSigpipeEndsTheEngine) {
  EngineProcess engine(TARVOK_BINARY, {});
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(engine.wait_for("enter move", 20));
  engine.close_output();
  engine.send("ping 1\ne2e4\n");
  const int status = engine.wait_exit(30);
  ASSERT_NE(status, -1) << "the engine is still running";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
}

TEST(ClosedOutput, IgnoredSigpipeLeavesTheEngineBlockedAndIdle) {
  EngineProcess engine(TARVOK_BINARY, {}, /*ignore_sigpipe=*/true);
  ASSERT_TRUE(engine.started());
  ASSERT_TRUE(engine.wait_for("enter move", 20));
  engine.close_output();
  // A move the engine answers with a search, then commands.
  engine.send("e2e4\nping 1\nlist\n");
  usleep(1500000);  // the depth-4 answer takes well under this, also with sanitizers
  ASSERT_FALSE(engine.has_exited());
  const double before = engine.cpu_seconds();
  usleep(1000000);
  const double used = engine.cpu_seconds() - before;
  EXPECT_LT(used, 0.2) << "the engine burns the processor with nobody reading its output";
  expect_clean_exit(engine);
}

// End of input in the middle of a line: the piece is still read as a line.
TEST(EndOfInput, InTheMiddleOfALineEndsCleanly) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::string expected;  // written before the end
  };
  const Case cases[] = {
      {{}, "ping 3\npi", "pong 3"},
      {{}, "xboard\nping 4\nping 5", "pong 5"},
      {{}, "e2e4", "\nmove "},  // the last piece is a move, and the engine answers it
      {{}, "xboard\nnew\nforce\ne2e4\nprotov", ""},
      // The engine thinks first; the piece arrives meanwhile and waits for the move.
      {{"-pW"}, "ping 6", "\nmove "},
      {{"-pW"}, "ping 6", "pong 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EngineProcess engine(TARVOK_BINARY, c.options);
    ASSERT_TRUE(engine.started());
    engine.send(c.input);
    engine.close_input();
    const int status = engine.wait_exit(30);
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(engine.output().find(c.expected), std::string::npos) << engine.output();
  }
}

}  // namespace
