#include "support/test_support.h"

#include <gtest/gtest.h>

#include "driver/settings.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/new_game.h"
#include "position/position.h"
#include "position/random.h"

namespace tarvok::testing {

void reset_engine(unsigned int seed) {
  reset_settings();
  set_fixed_seed(seed);
  GameState = GameStateBlock{};
  PieceSquare = PieceSquareTable{};
  build_new_game();
  game_phase = 0;
}

int setup(const std::string& fen) {
  reset_engine();
  const FenResult result = load_fen(fen);
  EXPECT_TRUE(result.ok) << fen << ": " << result.error;
  side_to_move = result.side_to_move;
  return result.side_to_move;
}

}  // namespace tarvok::testing
