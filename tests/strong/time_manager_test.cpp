// The strong style's time plan from the interface's clock.
#include <gtest/gtest.h>

#include <limits>

#include "control/search_limits.h"
#include "control/settings.h"
#include "position/position.h"
#include "driver/strong_play.h"
#include "strong/time_manager.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

class TimePlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    interface_clock = InterfaceClock{};
    hard_deadline_ms = NoDeadline;
    time_budget = DefaultTimeBudget;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(TimePlanTest, WithoutAClockOnlyTheDepthLimits) {
  EXPECT_FALSE(strong::plan_time().limited);
  interface_clock.remaining_ms = 60000;
  interface_clock.infinite = true;
  EXPECT_FALSE(strong::plan_time().limited) << "analysis runs until it is stopped";
}

TEST_F(TimePlanTest, AFixedTimePerMoveKeepsAMarginForTheInterface) {
  interface_clock.move_time_ms = 1000;
  const strong::TimePlan plan = strong::plan_time();
  ASSERT_TRUE(plan.limited);
  EXPECT_EQ(plan.maximum, plan.optimum);
  EXPECT_LT(plan.maximum, 1000);
  EXPECT_GT(plan.maximum, 900);
  EXPECT_TRUE(plan.fixed);
}

// A clock that moves one millisecond each time it is read, so that a search
// sees time pass as it works, the same on every machine.
Millis fake_now = 0;
Millis ticking_clock() { return ++fake_now; }

// With a fixed time per move the search goes on until that time is used;
// under a clock it starts no iteration late in its share.
TEST_F(TimePlanTest, AFixedTimePerMoveIsUsedToItsEnd) {
  struct Case {
    Millis move_time, remaining;
    bool to_the_end;
  };
  for (const Case c : {Case{300, -1, true}, Case{-1, 9000, false}}) {
    SCOPED_TRACE(c.move_time);
    const int side = testing::setup("rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1");
    show_stats = 0;
    max_depth = 64;
    interface_clock = InterfaceClock{};
    interface_clock.move_time_ms = c.move_time;
    interface_clock.remaining_ms = c.remaining;
    clock_source = ticking_clock;
    fake_now = 1000;
    begin_search_limits(now_ms());
    const Millis start = now_ms();
    const strong::TimePlan plan = strong::plan_time();
    ASSERT_EQ(strong_root_search(side), 0);
    const Millis used = now_ms() - start;
    clock_source = nullptr;
    if (c.to_the_end) EXPECT_GE(used, plan.maximum);
    else EXPECT_LT(used, plan.maximum);
    EXPECT_LE(used, plan.maximum + 10);
  }
}

struct ClockCase {
  Millis remaining, increment;
  int moves_to_go;
};

TEST_F(TimePlanTest, TheMaximumStaysWellInsideTheClock) {
  const ClockCase cases[] = {
      {60000, 0, 40}, {60000, 0, 1}, {3000, 0, 2}, {120000, 1000, 0}, {500, 1000, 0}, {40, 0, 5}, {0, 0, 0},
      // Clocks no game has, which an interface may still send: the plan saturates.
      {1000, std::numeric_limits<Millis>::max(), 0}, {std::numeric_limits<Millis>::max() / 2, 0, 0},
      {std::numeric_limits<Millis>::max(), std::numeric_limits<Millis>::max(), 1},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.remaining << " ms + " << c.increment << ", " << c.moves_to_go << " to go");
    interface_clock.remaining_ms = c.remaining;
    interface_clock.increment_ms = c.increment;
    interface_clock.moves_to_go = c.moves_to_go;
    const strong::TimePlan plan = strong::plan_time();
    ASSERT_TRUE(plan.limited);
    EXPECT_GE(plan.optimum, 0);
    EXPECT_LE(plan.optimum, plan.maximum);
    EXPECT_LE(plan.maximum, c.remaining / 5 * 4 + c.remaining % 5 * 4 / 5);
  }
}

TEST_F(TimePlanTest, MoreMovesToGoMeansLessTimeForThisOne) {
  interface_clock.remaining_ms = 60000;
  interface_clock.moves_to_go = 40;
  const strong::TimePlan many = strong::plan_time();
  interface_clock.moves_to_go = 10;
  const strong::TimePlan few = strong::plan_time();
  EXPECT_LT(many.optimum, few.optimum);
  EXPECT_GT(many.optimum, 60000 / 60);  // about a fortieth, not a sliver
  interface_clock.increment_ms = 2000;
  EXPECT_GT(strong::plan_time().optimum, few.optimum) << "the increment adds to the share";
}

TEST_F(TimePlanTest, TheStopNeverPassesTheHardDeadline) {
  interface_clock.remaining_ms = 60000;
  const strong::TimePlan plan = strong::plan_time();
  EXPECT_EQ(strong::stop_time(plan, 1000), 1000 + plan.maximum);
  hard_deadline_ms = 1200;
  EXPECT_EQ(strong::stop_time(plan, 1000), 1200);
  EXPECT_EQ(strong::stop_time(strong::TimePlan{}, 1000), 1200);
}

TEST_F(TimePlanTest, TheSecondsBudgetServesWhenTheInterfaceGaveNoClock) {
  time_budget = 4000;
  const strong::TimePlan plan = strong::plan_time();
  ASSERT_TRUE(plan.limited);
  EXPECT_EQ(plan.maximum, 4000);
  EXPECT_EQ(plan.optimum, 2000);
}

}  // namespace
}  // namespace tarvok
