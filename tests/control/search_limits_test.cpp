// The hard limit taken from the interface's clock, the stop test, the ponder hit and the root filter.
#include <gtest/gtest.h>

#include "control/clock.h"
#include "control/search_limits.h"

namespace tarvok {
namespace {

// Checks the time rules and the root move filter by setting global engine state and reading back
// the result. The expected limits fit a third of the remaining time less 30 ms, with a tenth and
// then 1 ms as floors, and a shorter fixed move time wins. The deadline tests swap in a fake
// clock, fill interface_clock, then call begin_search_limits, which sets the hard_deadline_ms that
// search_must_stop obeys. This state outlives a test, hence the resets at the end.
TEST(HardLimit, FromTheInterfaceClock) {
  struct Case {
    Millis remaining, move_time;
    bool infinite;
    Millis limit;
    const char* why;
  };
  // Fractions are dropped: 200 / 3 gives 66, less 30 is 36. For 90 the third less 30 is 0, so 90 /
  // 10 = 9 applies; for 5 even the tenth is 0, which leaves 1.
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
  // 3090 / 3 - 30 = 1000 ms, so a start at 50000 puts the deadline at 51000.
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
  // Back before the deadline, so only the request can make the stop test true.
  fake_now = 50000;
  stop_request = SearchStop::Abandon;
  EXPECT_TRUE(search_must_stop()) << "input asked for it";
  interface_clock = InterfaceClock{};
  begin_search_limits(now_ms());
  EXPECT_EQ(hard_deadline_ms, NoDeadline);
  clock_source = nullptr;
}

// A pondering search has no deadline; the hit starts the clock from its own moment.
TEST(HardLimit, ThePonderHitStartsTheClock) {
  clock_source = fake_clock;
  interface_clock = InterfaceClock{};
  interface_clock.remaining_ms = 3090;
  fake_now = 10000;
  // Must be set before begin_search_limits, which then leaves the deadline open.
  search_pondering = true;
  begin_search_limits(now_ms());
  EXPECT_EQ(hard_deadline_ms, NoDeadline);
  EXPECT_EQ(ponder_hit_ms, -1);
  fake_now = 70000;
  EXPECT_FALSE(search_must_stop()) << "a minute of pondering uses none of the clock";
  ponder_hit();
  EXPECT_FALSE(search_pondering);
  EXPECT_EQ(ponder_hit_ms, 70000);
  EXPECT_EQ(hard_deadline_ms, 71000);
  ponder_hit();
  EXPECT_EQ(ponder_hit_ms, 70000) << "a second hit changes nothing";
  fake_now = 71000;
  EXPECT_TRUE(search_must_stop());
  interface_clock = InterfaceClock{};
  clock_source = nullptr;
}

TEST(RootFilterTest, ExcludeAndIncludeFromEitherSide) {
  Move a{}, b{}, c{};
  a.from = 1, a.to = 2;
  b.from = 3, b.to = 4;
  c.from = 5, c.to = 6;
  RootFilter all_but;
  EXPECT_FALSE(all_but.active());
  all_but.exclude(a);
  all_but.exclude(a);
  EXPECT_EQ(all_but.count, 1);
  EXPECT_FALSE(all_but.allows(a));
  EXPECT_TRUE(all_but.allows(b));
  all_but.include(a);
  EXPECT_TRUE(all_but.allows(a));
  EXPECT_FALSE(all_but.active());

  RootFilter only;  // exclude all, then include
  only.only_listed = true;
  EXPECT_FALSE(only.allows(a));
  only.include(b);
  only.include(c);
  // With only_listed set, exclude takes the move off the list again, leaving b alone.
  only.exclude(c);
  EXPECT_TRUE(only.allows(b));
  EXPECT_FALSE(only.allows(a));
  EXPECT_FALSE(only.allows(c));

  // A filter that would leave no move leaves the list alone; otherwise the order stays.
  MoveList list;
  // last is the index of the final move, not a count: 2 means three moves.
  list.last = 2;
  list.moves[0] = a, list.moves[1] = b, list.moves[2] = c;
  root_filter = RootFilter{};
  root_filter.only_listed = true;
  filter_root_moves(list);
  EXPECT_EQ(list.last, 2);
  root_filter.list(c);
  // Listed as c then a, yet the result is a, c: the order comes from the move list.
  root_filter.list(a);
  filter_root_moves(list);
  ASSERT_EQ(list.last, 1);
  EXPECT_EQ(list.moves[0], a);
  EXPECT_EQ(list.moves[1], c);
  root_filter = RootFilter{};
}

}  // namespace
}  // namespace tarvok
