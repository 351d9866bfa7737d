// The strong style's 64-bit key: what make_move keeps incrementally equals the
// key from scratch along random games, a move taken back gives the old key
// back, and positions that the classic keys confuse get different keys.
#include <gtest/gtest.h>

#include <random>

#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/zobrist.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::setup;

TEST(PositionKey, IncrementalKeyEqualsKeyFromScratchAlongRandomGames) {
  // Positions rich in castling, en passant and promotion as well as the start.
  const char* starts[] = {
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1",
      "r3k2r/pPpp1ppp/8/3Pp3/8/8/PpPP1PPP/R3K2R w KQkq e6 0 1",
      "4k3/1P4P1/8/2pP4/8/8/1p4p1/4K3 w - c6 0 40",
  };
  std::mt19937 random(20261225);
  int checked = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 40; ++game) {
      int side = setup(fen);
      ASSERT_EQ(position_key(side), key_from_scratch() ^ (side == Black ? Zobrist.black_to_move : 0));
      for (int ply = 0; ply < 120; ++ply) {
        MoveList list = testing::legal_moves(side);
        if (list.last < 0) break;
        const Move m = list.moves[random() % static_cast<unsigned>(list.last + 1)];
        const GameStateBlock saved = GameState;
        const PositionKey before = position_key(side);
        make_move(side, m);
        ASSERT_EQ(KeyHistory[GameState.ply], key_from_scratch()) << "after " << move_text(m);
        // Taking the move back gives the key back.
        unmake_move(side, m);
        GameState = saved;
        ASSERT_EQ(position_key(side), before);
        ASSERT_EQ(key_from_scratch() ^ (side == Black ? Zobrist.black_to_move : 0), before);
        make_move(side, m);
        side = OpponentOf[side];
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 5000);
}

// After castling the Rook stands next to the King; the classic keys leave the
// Rook's move out and take the two positions for one.
TEST(PositionKey, CastlingRookAndPawnTakenEnPassantAreInTheKey) {
  int side = setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  testing::play(side, "e1g1");
  const PositionKey castled = position_key(Black);
  const int castled_a = GameState.HashA;
  side = setup("r3k2r/8/8/8/8/8/8/R5KR b kq - 0 1");
  EXPECT_EQ(GameState.HashA, castled_a);  // the classic key, unchanged, confuses them
  EXPECT_NE(position_key(side), castled);

  // En passant removes the pawn behind the capturing one.
  side = setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  testing::play(side, "e5d6");
  const PositionKey taken = position_key(Black);
  side = setup("4k3/8/3P4/3p4/8/8/8/4K3 b - - 0 1");
  EXPECT_NE(position_key(side), taken);
  side = setup("4k3/8/3P4/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(position_key(side), taken);
}

TEST(PositionKey, SideCastlingRightsAndEnPassantFileChangeTheKey) {
  setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const PositionKey all = position_key(White);
  EXPECT_NE(position_key(Black), all);
  setup("r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1");
  EXPECT_NE(position_key(White), all);
  setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const PositionKey with_ep = position_key(White);
  setup("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_NE(position_key(White), with_ep);
}

}  // namespace
}  // namespace tarvok
