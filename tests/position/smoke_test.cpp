/*
 * Counts move sequences from the start position, one to four plies deep.
 */
#include <gtest/gtest.h>

#include "control/types.h"
#include "movegen/perft.h"
#include "support/test_support.h"

TEST(Smoke, StartPerft) {
  tarvok::testing::reset_engine();
  EXPECT_EQ(tarvok::perft(tarvok::White, 1), 18u);
  // 18 first moves times an average 18 replies.
  EXPECT_EQ(tarvok::perft(tarvok::White, 2), 324u);
  EXPECT_EQ(tarvok::perft(tarvok::White, 3), 6765u);
  EXPECT_EQ(tarvok::perft(tarvok::White, 4), 139774u);
}
