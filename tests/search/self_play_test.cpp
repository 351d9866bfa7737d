#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/input.h"
#include "control/settings.h"
#include "driver/commands.h"
#include "driver/game_loop.h"
#include "eval/evaluate.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/consistency.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

struct QuitCalled {};

using testing::same_move;

struct GameRecord {
  std::vector<Move> moves;
  std::string output;
  bool over = false;
};

// Plays turns until the game ends or `ply_limit` moves have been played, checking every move.
void play_turns(GameRecord& game, int ply_limit) {
  while (!game_over && static_cast<int>(game.moves.size()) < ply_limit) {
    const int side = side_to_move;
    const int ply = GameState.ply;
    MoveList legal;
    legal.last = -1;
    generate_moves(side, legal);
    const PositionSnapshot before = take_snapshot();

    play_turn();

    ASSERT_EQ(GameState.ply, ply + 1) << "the engine played no move at ply " << ply;
    bool found = false;
    for (int i = 0; i <= legal.last; ++i) found = found || same_move(legal.moves[i], chosen_move);
    ASSERT_TRUE(found) << "illegal engine move at ply " << ply;
    ASSERT_TRUE(same_move(move_history[ply], chosen_move));
    ASSERT_EQ(check_position_consistency(), "") << "after the move at ply " << ply;
    ASSERT_EQ(side_to_move, OpponentOf[side]);

    // The search left the position as it found it, apart from the zeroed
    // positional sums: replaying the move on the old position gives the new one.
    const PositionSnapshot after = take_snapshot();
    PositionSnapshot replay = before;
    replay.state.positional = {0, 0, 0};
    EXPECT_TRUE(StateHistory[ply] == replay.state) << "ply " << ply;
    restore_snapshot(replay);
    make_move(side, chosen_move);
    ASSERT_TRUE(take_snapshot() == after) << "ply " << ply;
    game.moves.push_back(chosen_move);
  }
}

// The engine plays both sides through the game loop's turn. Input is an empty
// stream and quitting throws, so the test can never wait for a person.
GameRecord self_play(unsigned seed, int depth, int ply_limit) {
  testing::reset_engine(seed);
  play_both = 1;
  max_depth = depth;
  show_board = 0;
  show_stats = 0;
  void (*const saved_quit)() = quit_action;
  input_from_memory("");
  quit_action = [] { throw QuitCalled{}; };

  GameRecord game;
  ::testing::internal::CaptureStdout();
  try {
    play_turns(game, ply_limit);
  } catch (const QuitCalled&) {
    ADD_FAILURE() << "the game loop asked for input during a self-play game";
  }
  game.output = ::testing::internal::GetCapturedStdout();
  game.over = game_over != 0;
  input_from_descriptor(0);
  quit_action = saved_quit;
  return game;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SelfPlayGame : public ::testing::TestWithParam<unsigned> {};

TEST_P(SelfPlayGame, EngineGameThroughTheGameLoop) {
  // Depth 3 takes about a second a game even under the address sanitizer.
  const GameRecord game = self_play(GetParam(), 3, 300);
  ASSERT_FALSE(game.moves.empty());
  RecordProperty("plies", static_cast<int>(game.moves.size()));
  EXPECT_EQ(count_of(game.output, "\nmove "), static_cast<int>(game.moves.size()));
  if (game.over) {
    // The game ended by the rules: mate, stalemate or a draw claim for the side to move.
    MoveList replies;
    replies.last = -1;
    generate_moves(side_to_move, replies);
    const bool no_moves = replies.last < 0;
    const bool fifty = GameState.ply - GameState.last_irreversible >= 100;
    const bool repeated = GameState.ply >= GameState.last_irreversible && repetition_count() > 2;
    EXPECT_TRUE(no_moves || fifty || repeated) << game.output.substr(game.output.size() > 400 ? game.output.size() - 400 : 0);
    if (no_moves && square_attacked(side_to_move, PieceList[side_to_move][0])) {
      EXPECT_NE(game.output.find("computer mates"), std::string::npos);
    }
    EXPECT_EQ(force_mode, 1) << "the end of the game stops the engine";
  } else {
    EXPECT_EQ(game.moves.size(), 300u);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelfPlayGame, ::testing::Values(20240611u, 99u, 31337u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST(SelfPlay, FixedSeedRepeatsTheGame) {
  const GameRecord first = self_play(777, 2, 40);
  const GameRecord second = self_play(777, 2, 40);
  ASSERT_EQ(first.moves.size(), second.moves.size());
  for (std::size_t i = 0; i < first.moves.size(); ++i) EXPECT_TRUE(same_move(first.moves[i], second.moves[i])) << "ply " << i;
}

}  // namespace
}  // namespace tarvok
