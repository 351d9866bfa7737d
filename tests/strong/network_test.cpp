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
#include "strong/network_fixture.h"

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

// The embedded file is read; cut short or with another magic it is not (the
// layouts' other faults: tests/strong/network_file_test.cpp).
TEST(Network, TheEmbeddedFileIsReadAndRefusedWhenDamaged) {
  const long size = static_cast<long>(tarvok_network_end - tarvok_network_begin);
  static NetworkWeights weights;
  EXPECT_TRUE(read_network(tarvok_network_begin, size, weights));
  EXPECT_FALSE(read_network(tarvok_network_begin, size - 1, weights));
  EXPECT_FALSE(read_network(nullptr, size, weights));
  std::vector<unsigned char> bytes(tarvok_network_begin, tarvok_network_end);
  bytes[0] = 'X';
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

// A random flat network and its bucketed copy, read once.
struct NetworkPair {
  std::unique_ptr<NetworkWeights> flat = std::make_unique<NetworkWeights>();
  std::unique_ptr<NetworkWeights> bucketed = std::make_unique<NetworkWeights>();
  std::unique_ptr<NetworkWeights> random = std::make_unique<NetworkWeights>();
  NetworkPair() {
    const std::vector<unsigned char> flat_bytes = testing::random_flat_network(5);
    const std::vector<unsigned char> bucketed_bytes = testing::bucketed_copy(flat_bytes);
    const std::vector<unsigned char> random_bytes = testing::random_bucketed_network(6);
    EXPECT_TRUE(read_network(flat_bytes.data(), static_cast<long>(flat_bytes.size()), *flat));
    EXPECT_TRUE(read_network(bucketed_bytes.data(), static_cast<long>(bucketed_bytes.size()), *bucketed));
    EXPECT_TRUE(read_network(random_bytes.data(), static_cast<long>(random_bytes.size()), *random));
  }
};

const NetworkPair& pair() {
  static const NetworkPair networks;
  return networks;
}

// The bucketed copy scores every position as the flat network does (its first
// layer per bucket, reflected for a King on the e- to h-file). With random
// buckets, the accumulator rebuilt from the refresh cache whenever a King
// changes bucket and updated incrementally otherwise equals a full
// computation, and the AVX2 and portable output layers agree.
TEST(Buckets, ABucketedCopyScoresAsTheFlatNetworkThroughKingMovesAndRefreshes) {
  const NetworkWeights& flat = *pair().flat;
  const NetworkWeights& bucketed = *pair().bucketed;
  const NetworkWeights& random = *pair().random;
  ASSERT_EQ(bucketed.buckets, 8);
  std::mt19937 rng(23);
  int bucket_changes = 0, reflections = 0, positions = 0;
  const auto stack = std::make_unique<AccumulatorStack>();
  const auto copy_stack = std::make_unique<AccumulatorStack>();
  for (const char* fen : Starts) {
    for (int walk = 0; walk < 12; ++walk) {
      Position pos = from_fen(fen);
      stack->reset();
      copy_stack->reset();
      std::vector<Move> played;
      for (int ply = 0; ply < 50; ++ply) {
        const MoveList list = legal_moves(pos);
        if (list.size == 0) break;
        // King moves often, so that the Kings travel between buckets.
        std::vector<Move> king_moves;
        for (int i = 0; i < list.size; ++i)
          if (pos.type_on(list.moves[static_cast<std::size_t>(i)].move.from()) == King)
            king_moves.push_back(list.moves[static_cast<std::size_t>(i)].move);
        const Move m = !king_moves.empty() && rng() % 2 == 0
                           ? king_moves[rng() % king_moves.size()]
                           : list.moves[rng() % static_cast<unsigned>(list.size)].move;
        const bool white = pos.side_to_move() == White;
        const int to = white ? m.to() : m.to() ^ 56, from = white ? m.from() : m.from() ^ 56;
        if (pos.type_on(m.from()) == King && testing::copy_bucket(from) != testing::copy_bucket(to)) {
          ++bucket_changes;
          reflections += (from % 8 >= 4) != (to % 8 >= 4);
        }
        pos.do_move(m);
        stack->push(pos.state().changed);
        copy_stack->push(pos.state().changed);
        played.push_back(m);
        if (rng() % 3 != 0) continue;
        const int own = pos.side_to_move() == White ? 0 : 1;
        const Accumulator& a = stack->current(pos, random);
        ASSERT_EQ(a, full_accumulator(pos, random)) << pos.fen();
        ASSERT_EQ(network_output_avx2(a.half[own], a.half[1 - own], random),
                  network_output_portable(a.half[own], a.half[1 - own], random))
            << pos.fen();
        const Accumulator f = full_accumulator(pos, flat);
        ASSERT_EQ(copy_stack->evaluate(pos, bucketed), network_output_portable(f.half[own], f.half[1 - own], flat))
            << pos.fen();
        ++positions;
      }
      while (!played.empty()) {
        pos.undo_move(played.back());
        stack->pop();
        copy_stack->pop();
        played.pop_back();
        if (rng() % 4 == 0) {
          ASSERT_EQ(stack->current(pos, random), full_accumulator(pos, random)) << pos.fen();
        }
      }
    }
  }
  EXPECT_GT(bucket_changes, 100);
  EXPECT_GT(reflections, 20);
  EXPECT_GT(positions, 300);
}

}  // namespace
}  // namespace tarvok::strong
