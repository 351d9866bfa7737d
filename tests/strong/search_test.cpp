// The strong search: mates and their distance, the rules' draws, the table's
// mate scores, the move picker's stages, and engines that search side by side.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "strong/board/movegen.h"
#include "strong/board/position.h"
#include "strong/engine.h"
#include "strong/move_picker.h"
#include "strong/score.h"

namespace tarvok {
namespace {

using strong::Move;
using strong::Position;

Position from_fen(const char* fen) {
  Position pos;
  EXPECT_EQ(pos.set_fen(fen), "") << fen;
  return pos;
}

strong::Move legal_move(const Position& pos, const std::string& text) {
  const Move m = strong::parse_move(pos, text);
  EXPECT_TRUE(m) << text;
  return m;
}

bool has_legal_move(const Position& pos) {
  strong::MoveList list;
  strong::generate_legal(pos, list);
  return list.size > 0;
}

bool has_mate_in_one(Position pos) {
  strong::MoveList list;
  strong::generate_legal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    pos.do_move(m);
    const bool mate = pos.in_check() && !has_legal_move(pos);
    pos.undo_move(m);
    if (mate) return true;
  }
  return false;
}

// A strong search of `pos` to `depth` by an engine of its own.
strong::SearchResult search(const Position& pos, int depth) {
  strong::Engine engine;
  strong::SearchRequest request;
  request.position = pos;
  request.limits.depth = depth;
  return engine.search(request);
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
    Position pos = from_fen(c.fen);
    const strong::SearchResult result = search(pos, 8);
    ASSERT_TRUE(result.has_move);
    EXPECT_EQ(result.score, strong::mate_in(2 * c.moves - 1));
    EXPECT_EQ(result.depth, 8) << "a fixed depth is searched to its end, mate or not";
    pos.do_move(result.best);
    if (c.moves == 1) {
      EXPECT_TRUE(pos.in_check() && !has_legal_move(pos));
      continue;
    }
    strong::MoveList replies;
    strong::generate_legal(pos, replies);
    ASSERT_GT(replies.size, 0) << "the first move must not stalemate";
    for (int i = 0; i < replies.size; ++i) {
      const Move reply = replies.moves[static_cast<std::size_t>(i)].move;
      pos.do_move(reply);
      EXPECT_TRUE(has_mate_in_one(pos));
      pos.undo_move(reply);
    }
  }
}

TEST(StrongSearch, LeavesTheCallersPositionAsItWas) {
  for (const char* fen : {"r1b1k2r/1m2bp1m/1ppp1q2/p5pB/P2MP3/2P1B3/1PQ2PPP/2KR2MR w kq - 0 13",
                          "4rb2/1pm1k3/5p2/p2p3P/b2B4/2PMM3/1P2K3/6R1 w - - 2 36"}) {
    SCOPED_TRACE(fen);
    const Position pos = from_fen(fen);
    const strong::SearchResult result = search(pos, 6);
    ASSERT_TRUE(result.has_move);
    EXPECT_EQ(pos.fen(), fen);
    strong::MoveList legal;
    strong::generate_legal(pos, legal);
    EXPECT_TRUE(legal.contains(result.best));
  }
}

TEST(StrongSearch, NoMoveToPlayWhenTheGameIsOver) {
  EXPECT_FALSE(search(from_fen("k6R/8/3M4/1M6/8/4K3/8/8 b - - 0 1"), 4).has_move);  // Black is mated
}

TEST(StrongSearch, ARepeatedPositionAndFiftyQuietMovesAreDraws) {
  // The King leaps out and back: the set-up position comes back after the fourth
  // move, and the position after the first move after the fifth.
  Position pos = from_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_FALSE(pos.drawn_by_rule());
  const char* moves[] = {"e1d3", "e8d6", "d3e1", "d6e8", "e1d3"};
  for (int i = 0; i < 5; ++i) {
    pos.do_move(legal_move(pos, moves[i]));
    EXPECT_EQ(pos.drawn_by_rule(), i >= 3) << "after move " << i + 1;
  }
  pos = from_fen("4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
  EXPECT_FALSE(pos.drawn_by_rule());
  pos.do_move(legal_move(pos, "a1a2"));
  EXPECT_TRUE(pos.drawn_by_rule());
}

// Searches hold nothing in common but what their engine holds: two engines
// searching two positions at once on two threads find what each finds alone.
TEST(ThreadedSearch, TwoEnginesSearchTwoPositionsAtOnce) {
  const Position first = from_fen("r1b1k2r/1m2bp1m/1ppp1q2/p5pB/P2MP3/2P1B3/1PQ2PPP/2KR2MR w kq - 0 13");
  const Position second = from_fen("4rb2/1pm1k3/5p2/p2p3P/b2B4/2PMM3/1P2K3/6R1 w - - 2 36");
  const strong::SearchResult first_alone = search(first, 9);
  const strong::SearchResult second_alone = search(second, 9);
  strong::SearchResult first_together, second_together;
  std::thread a([&] { first_together = search(first, 9); });
  std::thread b([&] { second_together = search(second, 9); });
  a.join();
  b.join();
  EXPECT_EQ(first_together.best, first_alone.best);
  EXPECT_EQ(first_together.nodes, first_alone.nodes);
  EXPECT_EQ(first_together.score, first_alone.score);
  EXPECT_EQ(second_together.best, second_alone.best);
  EXPECT_EQ(second_together.nodes, second_alone.nodes);
  EXPECT_EQ(second_together.score, second_alone.score);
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
  const Position pos = from_fen("4k3/8/2p5/3p4/r7/1P6/8/3QK3 w - - 0 1");
  strong::MoveList legal;
  strong::generate_legal(pos, legal);
  const Move table_move = legal_move(pos, "e1f3");
  const Move killer = legal_move(pos, "d1h5");
  const auto histories = std::make_unique<strong::Histories>();  // too large for the stack
  histories->credit_quiet_cutoff(pos, 0, killer, nullptr, 0, 1);
  strong::MovePicker picker(pos, *histories, table_move, 0);
  std::set<std::uint16_t> seen;
  std::vector<Move> order;
  while (const Move m = picker.next_move()) {
    if (!pos.legal(m)) continue;
    order.push_back(m);
    seen.insert(m.raw());
  }
  ASSERT_EQ(static_cast<int>(order.size()), legal.size);
  EXPECT_EQ(seen.size(), order.size());
  EXPECT_EQ(order[0], table_move);
  EXPECT_EQ(strong::move_text(order[1]), "b3a4");
  EXPECT_EQ(order[2], killer);
  EXPECT_EQ(strong::move_text(order.back()), "d1d5") << "the losing capture comes last";
}

// Once only quiet checks are wanted, the quiet moves still to come are the
// ones that give check, each once; the captures still come after them.
TEST(StrongMovePicker, OnlyQuietChecksHandsOutTheRemainingChecks) {
  const Position pos = from_fen("4k3/8/2p5/3p4/r7/1P6/8/3QK3 w - - 0 1");
  const auto histories = std::make_unique<strong::Histories>();
  strong::MovePicker picker(pos, *histories, strong::NoMove, 0);
  std::set<std::string> checks, handed;
  strong::MoveList legal;
  strong::generate_legal(pos, legal);
  Move m = picker.next_move();  // b3a4, the winning capture
  ASSERT_TRUE(pos.is_tactical(m));
  m = picker.next_move();  // the first quiet move, handed out before the switch
  ASSERT_FALSE(pos.is_tactical(m));
  const std::string first = strong::move_text(m);
  for (int i = 0; i < legal.size; ++i) {
    const Move q = legal.moves[static_cast<std::size_t>(i)].move;
    if (!pos.is_tactical(q) && pos.gives_check(q) && strong::move_text(q) != first) checks.insert(strong::move_text(q));
  }
  picker.only_quiet_checks();
  bool capture_seen = false;
  while ((m = picker.next_move())) {
    if (!pos.legal(m)) continue;
    if (pos.is_tactical(m)) {
      capture_seen = true;
      continue;
    }
    EXPECT_FALSE(capture_seen) << "the quiet checks come before the losing captures";
    EXPECT_TRUE(handed.insert(strong::move_text(m)).second);
  }
  EXPECT_EQ(handed, checks);
  EXPECT_FALSE(checks.empty());
  EXPECT_TRUE(capture_seen) << "d1d5";
}

TEST(StrongMovePicker, QuiescenceSkipsLosingCapturesAndQuietMoves) {
  const Position pos = from_fen("4k3/8/2p5/3p4/r7/1P6/8/3QK3 w - - 0 1");
  const auto histories = std::make_unique<strong::Histories>();
  strong::MovePicker picker(pos, *histories);
  int handed = 0;
  while (const Move m = picker.next_move()) {
    ++handed;
    EXPECT_EQ(strong::move_text(m), "b3a4");
  }
  EXPECT_EQ(handed, 1);
}

}  // namespace
}  // namespace tarvok
