#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "control/move.h"
#include "position/position.h"
#include "strong/accumulator.h"
#include "strong/evaluate.h"
#include "strong/network.h"
#include "strong/network_data.h"
#include "support/test_support.h"

namespace tarvok::strong {
namespace {

using tarvok::testing::legal_moves;
using tarvok::testing::setup;

TEST(Network, TheEmbeddedNetworkIsValidAndChosenByDefault) {
  EXPECT_TRUE(network_valid());
  EXPECT_TRUE(UseNetwork);
}

TEST(Network, FilesOfTheWrongSizeOrShapeAreRejected) {
  const long size = static_cast<long>(tarvok_network_end - tarvok_network_begin);
  ASSERT_EQ(size, NetFileSize);
  static NetworkWeights weights;
  EXPECT_TRUE(read_network(tarvok_network_begin, size, weights));
  EXPECT_FALSE(read_network(tarvok_network_begin, size - 1, weights));
  EXPECT_FALSE(read_network(nullptr, size, weights));
  std::vector<unsigned char> bytes(tarvok_network_begin, tarvok_network_end);
  bytes[0] = 'X';
  EXPECT_FALSE(read_network(bytes.data(), size, weights));
  bytes[0] = NetMagic[0];
  bytes[8] = 1;  // the hidden size
  EXPECT_FALSE(read_network(bytes.data(), size, weights));
}

// Positions where random play soon castles, captures en passant and promotes.
const char* const Starts[] = {
    "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    "4k3/1P4P1/8/3pP3/8/8/1p4p1/4K3 w - d6 0 1",
    "rm2k2r/1P1ppp1P/8/2pP4/4Pp2/8/1p1PPP1p/RM2K2R w KQkq c6 0 1",
};

bool castles(const Move& m) { return m.type == King && (m.to - m.from == 2 || m.from - m.to == 2); }

// After every move played and taken back through the stack, its top equals the
// first layer computed from the whole board; the walk covers castling, en
// passant and promotions.
TEST(Accumulator, IncrementalUpdatesEqualAFullRefreshAfterRandomMoves) {
  int castlings = 0, en_passants = 0, promotions = 0, captures = 0;
  std::mt19937 rng(7);
  for (const char* fen : Starts) {
    for (int walk = 0; walk < 40; ++walk) {
      int side = setup(fen);
      refresh_accumulator();
      std::vector<std::pair<int, Move>> played;
      std::vector<GameStateBlock> saved;
      for (int ply = 0; ply < 30; ++ply) {
        const MoveList list = legal_moves(side);
        if (list.last < 0) break;
        // Castling, en passant and promotions first when there are any, else any move.
        std::vector<Move> special;
        for (int i = 0; i <= list.last; ++i)
          if (castles(list.moves[i]) || list.moves[i].special != 0) special.push_back(list.moves[i]);
        const Move m = !special.empty() && rng() % 2 == 0 ? special[rng() % special.size()]
                                                           : list.moves[rng() % (list.last + 1)];
        castlings += castles(m);
        en_passants += m.special == -1;
        promotions += m.special > Pawn;
        captures += m.captured_type > 0;
        saved.push_back(GameState);
        play_move(side, m);
        played.emplace_back(side, m);
        side = OpponentOf[side];
        // Evaluate only now and then, so that several pending updates build up.
        if (rng() % 3 == 0) {
          ASSERT_EQ(current_accumulator(), full_accumulator(network())) << fen << " ply " << ply;
        }
      }
      ASSERT_EQ(current_accumulator(), full_accumulator(network())) << fen;
      while (!played.empty()) {
        take_back_move(played.back().first, played.back().second);
        GameState = saved.back();
        played.pop_back();
        saved.pop_back();
        if (rng() % 2 == 0) {
          ASSERT_EQ(current_accumulator(), full_accumulator(network())) << fen;
        }
      }
      ASSERT_EQ(current_accumulator(), full_accumulator(network())) << fen;
    }
  }
  EXPECT_GT(castlings, 0);
  EXPECT_GT(en_passants, 0);
  EXPECT_GT(promotions, 0);
  EXPECT_GT(captures, 0);
}

// The evaluation of a position is the same from either colour's side once the
// colours are exchanged, and the AVX2 and portable output layers agree.
TEST(Network, OutputPathsAgreeAndTheColoursAreSymmetric) {
  std::mt19937 rng(11);
  int positions = 0;
  for (const char* fen : Starts) {
    int side = setup(fen);
    refresh_accumulator();
    for (int ply = 0; ply < 60; ++ply) {
      const MoveList list = legal_moves(side);
      if (list.last < 0) break;
      play_move(side, list.moves[rng() % (list.last + 1)]);
      side = OpponentOf[side];
      const Accumulator& a = current_accumulator();
      const int own = side == White ? 0 : 1;
      const int portable = network_output_portable(a.half[own], a.half[1 - own], network());
      EXPECT_EQ(network_output_avx2(a.half[own], a.half[1 - own], network()), portable);
      EXPECT_EQ(evaluate(side), portable);
      ++positions;
    }
  }
  EXPECT_GT(positions, 100);
  // Extreme accumulators: every value clipped at both ends.
  AccumulatorHalf high{}, low{};
  for (int i = 0; i < NetHidden; ++i) {
    high.values[i] = static_cast<std::int16_t>(i % 2 ? 32767 : 300);
    low.values[i] = static_cast<std::int16_t>(i % 2 ? -32768 : 17);
  }
  EXPECT_EQ(network_output_avx2(high, low, network()), network_output_portable(high, low, network()));
  EXPECT_EQ(network_output_avx2(low, high, network()), network_output_portable(low, high, network()));
}

TEST(Network, TheColourMirrorOfAPositionScoresTheSame) {
  const int white = setup("rmbqkbmr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RMBQKBMR w KQkq - 0 1");
  refresh_accumulator();
  const int score = evaluate(white);
  const int black = setup("rmbqkbmr/pppp1ppp/8/4p3/2P5/8/PP1PPPPP/RMBQKBMR b KQkq - 0 1");
  refresh_accumulator();
  EXPECT_EQ(evaluate(black), score);
}

}  // namespace
}  // namespace tarvok::strong
