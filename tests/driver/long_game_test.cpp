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

TEST(LongGame, XboardEngineMoveReachesTheLimitAndClaimsNoResult) {
  EngineProcess engine(TARVOK_BINARY, {"-d"});
  ASSERT_TRUE(engine.started());
  // The engine itself plays the last ply the game has room for. No rule ends
  // the game there: the interface is told why the engine stops, and no result
  // is claimed.
  const std::string told = "\ntellusererror Game too long: the game has " + LimitMessage;
  engine.send("xboard\nprotover 2\nnew\nforce\n" + shuffle_moves(0, MaxGamePly - 1) + "go\n");
  ASSERT_TRUE(engine.wait_for(told, 60)) << engine.output().substr(engine.output().size() - 2000);
  const std::string& out = engine.output();
  const std::size_t move = out.find("\nmove ");
  const std::size_t limit = out.find(told);
  ASSERT_NE(move, std::string::npos);
  EXPECT_LT(move, limit);
  EXPECT_EQ(count_of(out, "\nmove "), 1);

  // The game is over: go yields no move, a move of the interface is refused
  // with the same reason, and the engine still answers.
  engine.send("go\nping 8\n" + shuffle_move(MaxGamePly) + "\nping 9\n");
  ASSERT_TRUE(engine.wait_for("pong 9", 20, limit));
  engine.close_input();
  const int status = engine.wait_exit(20);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(count_of(engine.output(), "\nmove "), 1);
  EXPECT_EQ(count_of(engine.output(), told), 2);
  for (const char* result : {"\n1-0", "\n0-1", "\n1/2-1/2"}) EXPECT_EQ(count_of(engine.output(), result), 0);
}

// A GUI sends the whole game with every UCI move: the position command of
// the longest game the history holds is one line of some 40,000 characters,
// and it is played to its last move, the best move legal there.
TEST(LongGame, UciPositionOfTheLongestGameIsPlayedWhole) {
  std::string moves;
  for (int p = 0; p < MaxGamePly - 2; ++p) moves += " " + shuffle_move(p);
  ASSERT_EQ((MaxGamePly - 2) % 4, 0) << "the shuffle ends where it began";
  EngineProcess engine(TARVOK_BINARY, {});
  ASSERT_TRUE(engine.started());
  engine.send("uci\nposition startpos moves" + moves + " e2e4 d7d5\ngo depth 1\n");
  ASSERT_TRUE(engine.wait_for("bestmove ", 30)) << engine.output();
  engine.send("quit\n");
  EXPECT_EQ(engine.wait_exit(10), 0);
  const std::string& out = engine.output();
  EXPECT_EQ(out.find("info string"), std::string::npos) << out;
  // After e2e4 d7d5 White's pawn can take on d5; in the start position it cannot.
  EXPECT_NE(out.find("e4d5"), std::string::npos) << "the pawn's capture is in no line: was the game played?\n" << out;
}

}  // namespace
