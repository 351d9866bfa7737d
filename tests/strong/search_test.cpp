// The strong search: forced mates with their distance, legal and unchanged
// positions, the draw rules inside the search and the move picker's stages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "control/search_limits.h"
#include "control/settings.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"
#include "strong/move_picker.h"
#include "strong/root_search.h"
#include "strong/score.h"
#include "strong/search.h"
#include "strong/see.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::checkmated;
using testing::has_mate_in_one;
using testing::is_legal;
using testing::legal_moves;

// A strong search of the set-up position to `depth`, quietly.
int strong_search(int side, int depth) {
  max_depth = depth;
  show_stats = 0;
  show_board = 0;
  interface_clock = InterfaceClock{};
  return strong_root_search(side);
}

struct MateCase {
  const char* fen;
  int moves;  // mate in this many moves of the side to move
};

// Checked with fairy-stockfish (UCI_Variant knightmate): mate 1 and mate 2, no shorter mate.
const MateCase Mates[] = {
    {"k7/8/3M4/1M6/8/4K3/8/7R w - - 0 1", 1},
    {"7r/8/4k3/8/1m6/3m4/8/K7 b - - 0 1", 1},
    {"k7/8/4M3/1M6/7p/4K3/8/7R w - - 0 1", 2},
    {"7r/8/4k3/7P/1m6/4m3/8/K7 b - - 0 1", 2},
    {"k7/8/8/8/8/8/8/5Q1K w - - 0 1", 2},
};

TEST(StrongSearch, FindsForcedMatesAndCountsTheirDistance) {
  for (const MateCase& c : Mates) {
    SCOPED_TRACE(c.fen);
    const int side = testing::setup(c.fen);
    ASSERT_EQ(strong_search(side, 8), 0);
    EXPECT_EQ(strong::LastSearch.score, strong::mate_in(2 * c.moves - 1));
    EXPECT_LT(strong::LastSearch.depth, 8) << "the search stops once the mate is proven";
    ASSERT_TRUE(is_legal(side, chosen_move));
    make_move(side, chosen_move);
    if (c.moves == 1) {
      EXPECT_TRUE(checkmated(OpponentOf[side]));
      continue;
    }
    const MoveList replies = legal_moves(OpponentOf[side]);
    ASSERT_GE(replies.last, 0) << "the first move must not stalemate";
    for (int i = 0; i <= replies.last; ++i) {
      const GameStateBlock saved = GameState;
      make_move(OpponentOf[side], replies.moves[i]);
      EXPECT_TRUE(has_mate_in_one(side));
      unmake_move(OpponentOf[side], replies.moves[i]);
      GameState = saved;
    }
  }
}

TEST(StrongSearch, LeavesThePositionAsItFoundIt) {
  for (const char* fen : {"r1b1k2r/1m2bp1m/1ppp1q2/p5pB/P2MP3/2P1B3/1PQ2PPP/2KR2MR w kq - 0 13",
                          "4rb2/1pm1k3/5p2/p2p3P/b2B4/2PMM3/1P2K3/6R1 w - - 2 36"}) {
    SCOPED_TRACE(fen);
    const int side = testing::setup(fen);
    const PositionSnapshot before = take_snapshot();
    ASSERT_EQ(strong_search(side, 6), 0);
    EXPECT_TRUE(take_snapshot() == before);
    EXPECT_TRUE(is_legal(side, chosen_move));
  }
}

TEST(StrongSearch, NoMoveToPlayWhenTheGameIsOver) {
  const int side = testing::setup("k6R/8/3M4/1M6/8/4K3/8/8 b - - 0 1");  // Black is mated
  EXPECT_EQ(strong_search(side, 4), 1);
}

TEST(StrongSearch, ARepeatedPositionAndFiftyQuietMovesAreDraws) {
  // The King leaps out and back; the position after the first move comes back after the fifth.
  testing::setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_FALSE(strong::drawn_by_rule());
  const char* moves[] = {"e1d3", "e8d6", "d3e1", "d6e8", "e1d3"};
  for (int i = 0; i < 5; ++i) {
    testing::play(i % 2 == 0 ? White : Black, moves[i]);
    EXPECT_EQ(strong::drawn_by_rule(), i == 4) << "after move " << i + 1;
  }
  testing::setup("4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
  EXPECT_FALSE(strong::drawn_by_rule());
  testing::play(White, "a1a2");
  EXPECT_TRUE(strong::drawn_by_rule());
}

TEST(StrongSearch, MateScoresInTheTableCountFromTheStoringNode) {
  using namespace strong;
  for (int ply : {0, 3, 17}) {
    for (int score : {mate_in(5), mated_in(8), 0, 250, -250}) {
      const int stored = score_to_table(score + (is_mate_score(score) ? (score > 0 ? -ply : ply) : 0), ply);
      EXPECT_EQ(score_from_table(stored, ply), score + (is_mate_score(score) ? (score > 0 ? -ply : ply) : 0));
    }
  }
  // Mate 5 plies below a node at ply 3 is stored as mate 5 from the node and read
  // back at ply 7 as mate 12 plies from the root.
  EXPECT_EQ(score_to_table(mate_in(8), 3), mate_in(5));
  EXPECT_EQ(score_from_table(mate_in(5), 7), mate_in(12));
}

// The stages: the table move, winning and even captures by victim, killers,
// quiet moves, and last the losing captures; every legal move exactly once.
TEST(StrongMovePicker, HandsOutEveryMoveOnceInStageOrder) {
  // White: the Queen can take the pawn d5, defended by c6 (losing); the pawn b3 takes the Rook a4.
  const int side = testing::setup("4k3/8/2p5/3p4/r7/1P6/8/3QK3 w - - 0 1");
  MoveList list = legal_moves(side);
  const int count = list.last + 1;
  const Move table_move = testing::find_move(side, "e1", "f3");
  const Move killer = testing::find_move(side, "d1", "h5");
  strong::KillerPair killers{strong::pack_move(killer), strong::NoPackedMove};
  strong::MovePicker picker(side, list, strong::pack_move(table_move), killers, 0);
  std::set<std::string> seen;
  std::vector<Move> order;
  while (const Move* m = picker.next_move()) {
    order.push_back(*m);
    seen.insert(std::to_string(m->from) + "-" + std::to_string(m->to) + "-" + std::to_string(m->special));
  }
  ASSERT_EQ(static_cast<int>(order.size()), count);
  EXPECT_EQ(seen.size(), order.size());
  EXPECT_EQ(order[0].from, table_move.from);
  EXPECT_EQ(order[0].to, table_move.to);
  EXPECT_EQ(order[1].to, testing::square("a4"));
  EXPECT_EQ(order[2].from, killer.from);
  EXPECT_EQ(order[2].to, killer.to);
  EXPECT_EQ(order.back().to, testing::square("d5")) << "the losing capture comes last";
}

TEST(StrongMovePicker, QuiescenceSkipsLosingCapturesAndQuietMoves) {
  const int side = testing::setup("4k3/8/2p5/3p4/r7/1P6/8/3QK3 w - - 0 1");
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  strong::MovePicker picker(side, list);
  int handed = 0;
  while (const Move* m = picker.next_move()) {
    ++handed;
    EXPECT_EQ(m->to, testing::square("a4"));
  }
  EXPECT_EQ(handed, 1);
}

}  // namespace
}  // namespace tarvok
