// The search limits that the time and depth commands leave behind, read
// in-process so that the exact budget in seconds can be checked.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ostream>
#include <string>

#include "control/input.h"
#include "control/settings.h"
#include "driver/commands.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

// Feeds `input` to the command reader until it runs out; returns what was written.
std::string feed(const std::string& input) {
  input_from_memory(input);
  ::testing::internal::CaptureStdout();
  read_command(White);
  const std::string written = ::testing::internal::GetCapturedStdout();
  input_from_descriptor(0);
  // Input that ran out hands back the all-zero move.
  EXPECT_EQ(chosen_move.from, 0);
  EXPECT_EQ(chosen_move.type, 0);
  return written;
}

struct LimitCase {
  const char* input;
  Millis budget_before;
  int depth_before;
  Millis budget_after;
  int depth_after;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class SearchLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SearchLimits, CommandSetsBudgetAndDepth) {
  const LimitCase& c = GetParam();
  testing::reset_engine();
  time_budget = c.budget_before;
  max_depth = c.depth_before;
  feed(std::string(c.input) + "\n");
  EXPECT_EQ(time_budget, c.budget_after) << c.input;
  EXPECT_EQ(max_depth, c.depth_after) << c.input;
}

constexpr Millis Year = DefaultTimeBudget;

INSTANTIATE_TEST_SUITE_P(
    Commands, SearchLimits,
    ::testing::Values(
        // Depth commands: set_depth is limited to 1..25, sd is not; both restore the long budget.
        LimitCase{"set_depth 0", 5, 4, Year, 1}, LimitCase{"set_depth 40", 5, 4, Year, 25},
        LimitCase{"set_depth 7", 5, 4, Year, 7}, LimitCase{"set_depth", 5, 6, Year, 6},
        LimitCase{"set_depth -9", 5, 4, Year, 1}, LimitCase{"set_depth 99999999999", 5, 4, Year, 25},
        LimitCase{"sd 40", 5, 4, Year, 40}, LimitCase{"sd -3", 5, 4, Year, -3}, LimitCase{"sd", 5, 6, Year, 6},
        LimitCase{"sd 0", 5, 4, Year, 0},
        // st: seconds per move, kept in milliseconds; a negative count leaves no time.
        LimitCase{"st 10", Year, 4, 10000, 32}, LimitCase{"st 0", Year, 4, 0, 32},
        LimitCase{"st -5", Year, 4, 0, 32}, LimitCase{"st", 9, 4, 9, 32},
        // time: centiseconds on the clock, about a thirty-ninth of it for this
        // move (clock * 14 / 55000 seconds), in milliseconds.
        LimitCase{"time 30000", Year, 4, 7636, 32}, LimitCase{"time 3928", Year, 4, 999, 32},
        LimitCase{"time 3929", Year, 4, 1000, 32}, LimitCase{"time -5", Year, 4, 0, 32},
        LimitCase{"time 0", Year, 4, 0, 32},
        // 200000000 * 14 leaves the 32-bit range: the product must not wrap.
        LimitCase{"time 200000000", Year, 4, 50909090, 32},
        LimitCase{"time 99999999999", Year, 4, INT_MAX * 14LL / 55, 32},
        // Without a number the previous budget is scaled again.
        LimitCase{"time", 300000, 4, 76, 32},
        // level: the base time goes through the same formula.
        LimitCase{"level 40 5 0", Year, 4, 1, 32}, LimitCase{"level 0 0:20 0", Year, 4, 0, 32},
        LimitCase{"level 40 200000 0", Year, 4, 50909, 32}, LimitCase{"level", 55000, 4, 14, 32},
        LimitCase{"level 40", 110000, 4, 28, 32},
        // sd stays the depth limit under a clock that follows, until a new game.
        LimitCase{"sd 4\ntime 30000", Year, 6, 7636, 4}, LimitCase{"sd 4\nlevel 40 5 0", Year, 6, 1, 4},
        LimitCase{"sd 5\nst 10", Year, 6, 10000, 5}, LimitCase{"sd 4\nnew\ntime 30000", Year, 6, 7636, 32},
        // Commands that leave the limits alone.
        LimitCase{"otim 100", 17, 9, 17, 9}, LimitCase{"ping 3", 17, 9, 17, 9},
        LimitCase{"post", 17, 9, 17, 9}),
    [](const auto& info) { return testing::case_name(info.index, info.param.input); });

TEST(SearchLimits, SetDepthReportsTheLimitedDepth) {
  testing::reset_engine();
  const std::string written = feed("set_depth 0\nset_depth 40\nsd 40\n");
  EXPECT_NE(written.find("maximum search depth is 1 plies\n"), std::string::npos) << written;
  EXPECT_NE(written.find("maximum search depth is 25 plies\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("40"), std::string::npos) << "sd writes nothing\n" << written;
}

}  // namespace
}  // namespace tarvok
