// The bitboard static exchange against the classic board's, move by move, on
// positions from random games.
#include <gtest/gtest.h>

#include "movegen/generate.h"
#include "position/fen.h"
#include "strong/board/movegen.h"
#include "strong/board/position.h"
#include "support/classic_exchange.h"
#include "support/test_support.h"
#include "random_games.h"

namespace {

using namespace tarvok::strong;
using tarvok::strong::testing::walk_random_games;

// The classic move with the same squares and promotion piece.
bool find_classic(const tarvok::MoveList& list, Move m, tarvok::Move& found) {
  for (int i = 0; i <= list.last; ++i) {
    const tarvok::Move& c = list.moves[static_cast<std::size_t>(i)];
    const int promotion = m.kind() == Move::Promotion ? m.promotion() : 0;
    if (to_square64(c.from) == m.from() && to_square64(c.to) == m.to() && (c.special > 0 ? c.special : 0) == promotion) {
      found = c;
      return true;
    }
  }
  return false;
}

TEST(StrongBoardSee, EqualsTheClassicExchangeOnEveryMove) {
  tarvok::testing::reset_engine();
  int captures = 0, losing = 0, king_last = 0;
  walk_random_games(120, 100, 21, [&](const Position& pos, const std::vector<Move>&) {
    const tarvok::FenResult classic = tarvok::load_fen(pos.fen());
    ASSERT_TRUE(classic.ok);
    tarvok::MoveList theirs;
    theirs.last = -1;
    tarvok::generate_moves(classic.side_to_move, theirs);
    MoveList ours;
    generate_legal(pos, ours);
    for (int i = 0; i < ours.size; ++i) {
      const Move m = ours.moves[static_cast<std::size_t>(i)].move;
      tarvok::Move c{};
      ASSERT_TRUE(find_classic(theirs, m, c)) << pos.fen() << " " << move_text(m);
      const int expected = tarvok::testing::classic_static_exchange(classic.side_to_move, c);
      const int value = pos.see(m);
      ASSERT_EQ(value, expected) << pos.fen() << " " << move_text(m);
      captures += pos.is_capture(m);
      losing += value < 0;
      king_last += pos.is_capture(m) && pos.type_on(m.from()) == tarvok::King;
      for (int threshold : {value - 1, value, value + 1, -950, -330, -100, 0, 1, 100, 300, 500, 20000})
        ASSERT_EQ(pos.see_ge(m, threshold), value >= threshold) << pos.fen() << " " << move_text(m) << " " << threshold;
    }
  });
  EXPECT_GT(captures, 20000);
  EXPECT_GT(losing, 1000);
  EXPECT_GT(king_last, 100);
}

TEST(StrongBoardSee, HandPicked) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  };
  const Case cases[]{
      // A pawn defended by a pawn, taken by a Rook.
      {"4k3/8/3p4/4p3/8/8/8/K3R3 w - - 0 1", "e1e5", 100 - 500},
      // The Rook behind the Rook joins in along the file.
      {"k3r3/8/8/4p3/8/8/4R3/K3R3 w - - 0 1", "e2e5", 100},
      // The King takes back last, and not while the other side has an attacker left.
      {"8/8/8/8/4p3/2k5/8/K3R3 w - - 0 1", "e1e4", 100 - 500},
      {"8/7B/8/8/4p3/2k5/8/K3R3 w - - 0 1", "e1e4", 100},
      {"8/8/8/4R3/8/3k4/8/K7 b - - 0 1", "d3e5", 500},
      // A promotion adds the new piece less the pawn.
      {"3r3k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7d8q", 500 + 950 - 100},
      {"2mr3k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7d8q", 500 - 100},
  };
  tarvok::testing::reset_engine();
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(pos.set_fen(c.fen), "") << c.fen;
    const Move m = parse_move(pos, c.move);
    ASSERT_FALSE(m.is_none()) << c.fen << " " << c.move;
    EXPECT_EQ(pos.see(m), c.value) << c.fen << " " << c.move;
  }
}

}  // namespace
