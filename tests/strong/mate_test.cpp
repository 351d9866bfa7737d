// The strong search and mates: when a found mate ends the search, the
// shortest mate at the depth its length needs, and a mating first move.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "control/clock.h"
#include "strong/board/movegen.h"
#include "strong/board/position.h"
#include "strong/engine.h"
#include "strong/score.h"
#include "strong/search_fixture.h"

namespace tarvok {
namespace {

using strong::Move;
using strong::Position;

using strong::testing::from_fen;
using strong::testing::search;

// White mates in two (checked with fairy-stockfish), and not in one.
const std::string MateInTwo = "k7/8/4M3/1M6/7p/4K3/8/7R w - - 0 1";

TEST(StrongMates, OnlyAClockEndsTheSearchAtAProvenMate) {
  strong::SearchLimits clock;
  clock.plan = strong::TimePlan{true, 60000, 60000, false};
  clock.start_ms = now_ms();
  const strong::SearchResult timed = search(MateInTwo, clock);
  EXPECT_EQ(timed.score, strong::mate_in(3));
  EXPECT_EQ(timed.depth, 6) << "a mate in three plies cannot get shorter from depth six on";

  // A fixed time per move is used to its end (or to the last iteration).
  strong::SearchLimits fixed;
  fixed.plan = strong::TimePlan{true, 300, 300, true};
  fixed.start_ms = now_ms();
  const strong::SearchResult whole = search(MateInTwo, fixed);
  EXPECT_EQ(whole.score, strong::mate_in(3));
  EXPECT_GT(whole.depth, 6);
  EXPECT_TRUE(now_ms() - fixed.start_ms >= 250 || whole.depth == strong::MaxIterationDepth);
}

// go mate N: the search ends at a mate of at most N moves once the depth
// covers N moves (or twice the mate's distance), not at the first mate found,
// and searches on to its other limits while no such mate is proven.
TEST(StrongMates, AMateLimitWaitsForAProvenMateWithinIt) {
  struct Case {
    int mate;
    int depth;        // the other limit
    int last_depth;   // the iteration the search ends after
  };
  for (const Case c : {Case{3, 20, 5}, Case{9, 20, 6}, Case{1, 7, 7}}) {
    SCOPED_TRACE(c.mate);
    strong::SearchLimits limits;
    limits.mate = c.mate;
    limits.depth = c.depth;
    const strong::SearchResult result = search(MateInTwo, limits);
    EXPECT_EQ(result.score, strong::mate_in(3));
    EXPECT_EQ(result.depth, c.last_depth);
  }
}

bool mated(Position& pos) {
  strong::MoveList list;
  strong::generate_legal(pos, list);
  return list.size == 0 && pos.in_check();
}

// Whether the side to move mates in at most `moves` moves, by trying every line.
bool mates_within(Position& pos, int moves) {
  if (moves == 0) return false;
  strong::MoveList list;
  strong::generate_legal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    pos.do_move(m);
    bool forced = mated(pos);
    if (!forced && moves > 1) {
      strong::MoveList replies;
      strong::generate_legal(pos, replies);
      forced = replies.size > 0;
      for (int j = 0; forced && j < replies.size; ++j) {
        const Move reply = replies.moves[static_cast<std::size_t>(j)].move;
        pos.do_move(reply);
        forced = mates_within(pos, moves - 1);
        pos.undo_move(reply);
      }
    }
    pos.undo_move(m);
    if (forced) return true;
  }
  return false;
}

struct MateCase {
  const char* fen;
  int moves;            // the shortest mate (fairy-stockfish, go depth 12)
  const char* firsts;   // its first moves
};

// Mates of games and of the analysis that reported a missed one.
const MateCase Mates[] = {
    {"1mb3mr/2pp2pp/rp3p2/p2PP3/1P2kB1R/b2K4/2P1P1P1/RM1Q1BM1 w - - 0 15", 3, "f4d2 d1d2"},
    {"rmb2bmr/2pp1ppp/1p6/p3P3/3P3R/P3B1k1/1PP1P1P1/RM1QKBM1 w Q - 1 11", 2, "d1d3"},
    {"r3q2r/m1p1pp1m/pp1p1b2/5bpp/P2P1P2/1Pk1B1P1/2P1PQKP/R1M2B1R w - - 1 18", 2, "e3d2"},
    {"k7/8/4M3/1M6/7p/4K3/8/7R w - - 0 1", 2, "h1c1 e6d6 e6d7 b5c6"},
};

// The shortest mate at a fixed depth, and a first move that mates that soon.
TEST(StrongMates, FindsTheShortestMateAndPlaysItsFirstMove) {
  for (const MateCase& c : Mates) {
    SCOPED_TRACE(c.fen);
    strong::SearchLimits limits;
    limits.depth = 16;
    const strong::SearchResult result = search(c.fen, limits);
    EXPECT_EQ(result.score, strong::mate_in(2 * c.moves - 1));
    Position pos = from_fen(c.fen);
    const std::string first = strong::move_text(result.best);
    EXPECT_NE(std::string(c.firsts).find(first), std::string::npos) << first;
    if (c.moves > 2) continue;  // the proof by every line is too slow beyond two moves
    EXPECT_TRUE(mates_within(pos, c.moves));
    pos.do_move(result.best);
    if (c.moves == 1) {
      EXPECT_TRUE(mated(pos));
      continue;
    }
    strong::MoveList replies;
    strong::generate_legal(pos, replies);
    ASSERT_GT(replies.size, 0);
    for (int i = 0; i < replies.size; ++i) {
      const Move reply = replies.moves[static_cast<std::size_t>(i)].move;
      pos.do_move(reply);
      EXPECT_TRUE(mates_within(pos, c.moves - 1)) << first;
      pos.undo_move(reply);
    }
  }
}

// A quiet mating line is not pruned away near the horizon: each mate is found
// by the depth at which the current Fairy-Stockfish first reports it (go depth
// 16, one thread), or by the plies of its length where that is more (its
// quiescence tries checks). The mate in three of the first position took
// depth fourteen when late-move pruning skipped quiet checks, and eleven when
// the defender's null move, reverse futility and exchange pruning still hid
// the quiet third move.
TEST(StrongMates, FindsAQuietMateByTheDepthFairyStockfishNeeds) {
  const int fairy_depth[] = {9, 5, 2, 2};
  static_assert(std::size(fairy_depth) == std::size(Mates));
  for (std::size_t i = 0; i < std::size(Mates); ++i) {
    const MateCase& c = Mates[i];
    SCOPED_TRACE(c.fen);
    strong::SearchLimits limits;
    limits.depth = std::max(fairy_depth[i], 2 * c.moves - 1);
    EXPECT_EQ(search(c.fen, limits).score, strong::mate_in(2 * c.moves - 1));
  }
}

}  // namespace
}  // namespace tarvok
