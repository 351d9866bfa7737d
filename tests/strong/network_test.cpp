#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <memory>

#include "strong/accumulator.h"
#include "strong/board/movegen.h"
#include "strong/board/position.h"
#include "strong/engine.h"
#include "strong/network.h"
#include "strong/network_data.h"

namespace tarvok::strong {
namespace {

Position from_fen(const char* fen) {
  Position pos;
  EXPECT_EQ(pos.set_fen(fen), "") << fen;
  return pos;
}

MoveList legal_moves(const Position& pos) {
  MoveList list;
  generate_legal(pos, list);
  return list;
}

TEST(Network, TheEmbeddedNetworkIsValidAndChosenByDefault) {
  EXPECT_TRUE(network_valid());
  EXPECT_TRUE(Engine().options.use_network);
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

// After every move played and taken back through the stack, its top equals the
// first layer computed from the whole board; the walk covers castling, en
// passant and promotions.
TEST(Accumulator, IncrementalUpdatesEqualAFullRefreshAfterRandomMoves) {
  int castlings = 0, en_passants = 0, promotions = 0, captures = 0;
  std::mt19937 rng(7);
  const auto stack = std::make_unique<AccumulatorStack>();
  const NetworkWeights& weights = network();
  for (const char* fen : Starts) {
    for (int walk = 0; walk < 40; ++walk) {
      Position pos = from_fen(fen);
      stack->reset();
      std::vector<Move> played;
      for (int ply = 0; ply < 30; ++ply) {
        const MoveList list = legal_moves(pos);
        if (list.size == 0) break;
        // Castling, en passant and promotions first when there are any, else any move.
        std::vector<Move> special;
        for (int i = 0; i < list.size; ++i)
          if (list.moves[static_cast<std::size_t>(i)].move.kind() != Move::Normal)
            special.push_back(list.moves[static_cast<std::size_t>(i)].move);
        const Move m = !special.empty() && rng() % 2 == 0
                           ? special[rng() % special.size()]
                           : list.moves[rng() % static_cast<unsigned>(list.size)].move;
        castlings += m.kind() == Move::Castling;
        en_passants += m.kind() == Move::EnPassant;
        promotions += m.kind() == Move::Promotion;
        captures += pos.is_capture(m);
        pos.do_move(m);
        stack->push(pos.state().changed);
        played.push_back(m);
        // Evaluate only now and then, so that several pending updates build up.
        if (rng() % 3 == 0) {
          ASSERT_EQ(stack->current(pos, weights), full_accumulator(pos, weights)) << fen << " ply " << ply;
        }
      }
      ASSERT_EQ(stack->current(pos, weights), full_accumulator(pos, weights)) << fen;
      while (!played.empty()) {
        pos.undo_move(played.back());
        stack->pop();
        played.pop_back();
        if (rng() % 2 == 0) {
          ASSERT_EQ(stack->current(pos, weights), full_accumulator(pos, weights)) << fen;
        }
      }
      ASSERT_EQ(stack->current(pos, weights), full_accumulator(pos, weights)) << fen;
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
  const auto stack = std::make_unique<AccumulatorStack>();
  for (const char* fen : Starts) {
    Position pos = from_fen(fen);
    stack->reset();
    for (int ply = 0; ply < 60; ++ply) {
      const MoveList list = legal_moves(pos);
      if (list.size == 0) break;
      pos.do_move(list.moves[rng() % static_cast<unsigned>(list.size)].move);
      stack->push(pos.state().changed);
      const Accumulator& a = stack->current(pos, network());
      const int own = pos.side_to_move() == White ? 0 : 1;
      const int portable = network_output_portable(a.half[own], a.half[1 - own], network());
      EXPECT_EQ(network_output_avx2(a.half[own], a.half[1 - own], network()), portable);
      EXPECT_EQ(stack->evaluate(pos, network()), portable);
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
  const auto stack = std::make_unique<AccumulatorStack>();
  stack->reset();
  const int score = stack->evaluate(from_fen("rmbqkbmr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RMBQKBMR w KQkq - 0 1"), network());
  stack->reset();
  EXPECT_EQ(stack->evaluate(from_fen("rmbqkbmr/pppp1ppp/8/4p3/2P5/8/PP1PPPPP/RMBQKBMR b KQkq - 0 1"), network()), score);
}

}  // namespace
}  // namespace tarvok::strong
