// The hard limit taken from the interface's clock, and the stop test.
#include <gtest/gtest.h>

#include "control/clock.h"
#include "control/search_limits.h"

namespace tarvok {
namespace {

TEST(HardLimit, FromTheInterfaceClock) {
  struct Case {
    Millis remaining, move_time;
    bool infinite;
    Millis limit;
    const char* why;
  };
  const Case cases[] = {
      {-1, -1, false, NoDeadline, "no clock: no limit"},
      {60000, -1, false, 19970, "a third of the clock less the margin"},
      {200, -1, false, 36, "a third less the margin"},
      {90, -1, false, 9, "a tenth when the margin eats the third"},
      {5, -1, false, 1, "never below one millisecond"},
      {0, -1, false, 1, "an empty clock still lets the search start"},
      {-1, 5000, false, 5000, "a fixed time per move"},
      {60000, 5000, false, 5000, "the fixed time when it is shorter"},
      {3000, 5000, false, 970, "the clock when it is shorter"},
      {3000, 5000, true, NoDeadline, "an endless search has none"},
  };
  for (const Case& c : cases) {
    InterfaceClock clock;
    clock.remaining_ms = c.remaining;
    clock.move_time_ms = c.move_time;
    clock.infinite = c.infinite;
    EXPECT_EQ(hard_limit_ms(clock), c.limit) << c.why;
  }
}

Millis fake_now = 0;
Millis fake_clock() { return fake_now; }

TEST(HardLimit, TheStopTestSaysYesFromTheDeadlineOn) {
  clock_source = fake_clock;
  interface_clock = InterfaceClock{};
  interface_clock.remaining_ms = 3090;
  fake_now = 50000;
  stop_request = SearchStop::MoveNow;
  begin_search_limits(now_ms());
  EXPECT_EQ(hard_deadline_ms, 51000);
  EXPECT_EQ(stop_request, SearchStop::None) << "a new search starts without the old request";
  fake_now = 50999;
  EXPECT_FALSE(search_must_stop());
  fake_now = 51000;
  EXPECT_TRUE(search_must_stop());
  fake_now = 50000;
  stop_request = SearchStop::Abandon;
  EXPECT_TRUE(search_must_stop()) << "input asked for it";
  interface_clock = InterfaceClock{};
  begin_search_limits(now_ms());
  EXPECT_EQ(hard_deadline_ms, NoDeadline);
  clock_source = nullptr;
}

}  // namespace
}  // namespace tarvok
