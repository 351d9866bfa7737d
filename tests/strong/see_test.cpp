// The static exchange evaluation on small exchanges, x-rays and the King as a recapturer.
#include <gtest/gtest.h>

#include <string>

#include "strong/board/position.h"

namespace tarvok {
namespace {

// Each case sets up a position, parses one capture and checks its exchange value from the
// capturing side's view, so a capture that loses material is negative. The exact value and the
// threshold form of the evaluation are asked about the same move and must agree.
struct ExchangeCase {
  const char* name;
  const char* fen;
  const char* from;
  const char* to;
  int expected;
};

// The sums follow the captures in turn: the Queen takes a pawn for 100 and is retaken for 950,
// giving -850, and a Bishop worth 330 that wins the Queen nets 620.
const ExchangeCase Exchanges[] = {
    {"an undefended Mann", "4k3/8/8/3m4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 300},
    {"a pawn defended by a pawn, taken by the Queen", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -850},
    {"a defended Rook, with a second Rook behind the first", "3r3k/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2", "d7", 500},
    {"a pawn defended by a pawn, taken by a Mann", "4k3/8/2p5/3p4/4M3/8/8/4K3 w - - 0 1", "e4", "d5", -200},
    {"a Queen defended by a pawn, taken by a Bishop", "4k3/8/2p5/3q4/8/1B6/8/4K3 w - - 0 1", "b3", "d5", 620},
    {"a pawn that only the King defends", "4k3/8/3p4/8/1B6/8/8/4K3 w - - 0 1", "b4", "d6", -230},
    {"the King may not retake on a square that stays attacked", "4k3/8/3p4/8/1B6/8/8/3QK3 w - - 0 1", "b4", "d6", 100},
};

TEST(StaticExchange, ExchangesComeOutAsCountedByHand) {
  for (const ExchangeCase& c : Exchanges) {
    SCOPED_TRACE(c.name);
    strong::Position pos;
    ASSERT_EQ(pos.set_fen(c.fen), "");
    const strong::Move m = strong::parse_move(pos, std::string(c.from) + c.to);
    ASSERT_TRUE(m);
    EXPECT_EQ(pos.see(m), c.expected);
    EXPECT_TRUE(pos.see_ge(m, c.expected));
    // Passing at the value and failing one above it pins the threshold exactly.
    EXPECT_FALSE(pos.see_ge(m, c.expected + 1));
    EXPECT_EQ(pos.fen(), c.fen);
  }
}

}  // namespace
}  // namespace tarvok
