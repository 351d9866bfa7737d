// The static exchange evaluation on small exchanges, x-rays and the King as a recapturer.
#include <gtest/gtest.h>

#include "position/position.h"
#include "strong/see.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

struct ExchangeCase {
  const char* name;
  const char* fen;
  const char* from;
  const char* to;
  int expected;
};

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
    const int side = testing::setup(c.fen);
    const Move m = testing::find_move(side, c.from, c.to);
    const PositionSnapshot before = take_snapshot();
    EXPECT_EQ(strong::static_exchange(side, m), c.expected);
    EXPECT_EQ(strong::capture_holds(side, m), c.expected >= 0);
    EXPECT_TRUE(take_snapshot() == before);
  }
}

}  // namespace
}  // namespace tarvok
