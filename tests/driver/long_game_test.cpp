// A game that runs into the longest game the engine records: the real binary
// with draw claims off (-d), so that neither repetition nor the fifty-move
// rule ends the King shuffle first, fed through pipes as a user would type it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "driver/game_loop.h"
#include "support/engine_process.h"

namespace {

using tarvok::MaxGamePly;
using tarvok::testing::EngineProcess;

// The Kings leap out and back: White e1-f3-e1, Black e8-f6-e8. The move of
// ply p (White on even plies).
std::string shuffle_move(int ply) {
  const bool out = (ply / 2) % 2 == 0;
  if (ply % 2 == 0) return out ? "e1f3" : "f3e1";
  return out ? "e8f6" : "f6e8";
}

std::string shuffle_moves(int first, int count) {
  std::string text;
  for (int p = first; p < first + count; ++p) text += shuffle_move(p) + "\n";
  return text;
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

const std::string LimitMessage = "reached " + std::to_string(MaxGamePly) + " plies";

// Kings and Manns only: every move of the game, the engine's too, is
// reversible, so none of its plies can be dropped at the limit.
const std::string NoPawns = "setboard 1m2k3/8/8/8/8/8/8/1M2K3 w - - 0 1\n";

TEST(LongGame, ConsoleGameStopsAtTheHistoryLimit) {
  EngineProcess engine(TARVOK_BINARY, {"-d"});
  ASSERT_TRUE(engine.started());
  engine.send("force\n" + shuffle_moves(0, MaxGamePly));
  ASSERT_TRUE(engine.wait_for(LimitMessage, 20)) << engine.output().substr(engine.output().size() - 2000);
  const std::size_t at_limit = engine.output().find(LimitMessage);
  EXPECT_NE(engine.output().rfind("Move No:" + std::to_string(MaxGamePly / 2) + "\n"), std::string::npos);

  // A further legal move is refused: White is still to move afterwards, and
  // the engine does not play on after go.
  engine.send(shuffle_move(MaxGamePly) + "\nlist\ngo\nping 5\n");
  ASSERT_TRUE(engine.wait_for("pong 5", 20, at_limit));
  const std::string after = engine.output().substr(at_limit + LimitMessage.size());
  EXPECT_NE(after.find(shuffle_move(MaxGamePly) + " "), std::string::npos) << after;
  EXPECT_EQ(after.find("e8f6 "), std::string::npos) << after;
  EXPECT_EQ(after.find("\nmove "), std::string::npos) << after;

  // A take-back reopens the last ply, and the move after it ends the game again.
  engine.send("undo\n" + shuffle_move(MaxGamePly - 1) + "\n");
  engine.close_input();
  const int status = engine.wait_exit(20);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(count_of(engine.output(), LimitMessage), 2);
  EXPECT_EQ(count_of(engine.output(), "\nmove "), 0);
}

TEST(LongGame, XboardEngineMoveReachesTheLimitAndEndsWithAResult) {
  EngineProcess engine(TARVOK_BINARY, {"-d"});
  ASSERT_TRUE(engine.started());
  // The engine itself plays the last ply the game has room for.
  engine.send("xboard\nprotover 2\nnew\nforce\n" + NoPawns + shuffle_moves(0, MaxGamePly - 1) + "go\n");
  ASSERT_TRUE(engine.wait_for("1/2-1/2 {", 60)) << engine.output().substr(engine.output().size() - 2000);
  const std::string& out = engine.output();
  const std::size_t move = out.find("\nmove ");
  const std::size_t limit = out.find(LimitMessage);
  const std::size_t result = out.find("1/2-1/2 {");
  ASSERT_NE(move, std::string::npos);
  ASSERT_NE(limit, std::string::npos);
  EXPECT_LT(move, limit);
  EXPECT_LT(limit, result);
  EXPECT_EQ(count_of(out, "\nmove "), 1);

  // The game is over: go yields no move, the engine still answers.
  engine.send("go\nping 8\n");
  ASSERT_TRUE(engine.wait_for("pong 8", 20, result));
  engine.close_input();
  const int status = engine.wait_exit(20);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(count_of(engine.output(), "\nmove "), 1);
}

// A pawn move after the first hundred plies: the plies before it matter to no
// draw rule, so a long game drops them and goes on past the limit, with
// take-backs of its recent moves and the engine's own moves.
TEST(LongGame, APawnMoveLetsTheGameGoOnPastTheLimit) {
  EngineProcess engine(TARVOK_BINARY, {"-d"});
  ASSERT_TRUE(engine.started());
  const int after_pawns = 300;  // 100 + 2 + 300 plies in all
  engine.send("xboard\nprotover 2\nnew\nforce\n" + shuffle_moves(0, 100) + "h2h3\nh7h6\n" +
              shuffle_moves(0, after_pawns) + "remove\n" + shuffle_moves(after_pawns - 2, 2) + "sd 2\ngo\n");
  ASSERT_TRUE(engine.wait_for("\nmove ", 60)) << engine.output().substr(engine.output().size() - 2000);
  engine.send("ping 3\n");
  ASSERT_TRUE(engine.wait_for("pong 3", 20)) << engine.output().substr(engine.output().size() - 2000);
  EXPECT_EQ(count_of(engine.output(), LimitMessage), 0) << engine.output().substr(engine.output().size() - 2000);
  EXPECT_EQ(count_of(engine.output(), "Illegal move"), 0) << "every move and the remove were taken";
  engine.close_input();
  const int status = engine.wait_exit(20);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
