// Numbers out of range in every numeric command: negative, beyond the int
// range and far beyond it. Each must leave a sensible budget and depth (the
// sanitizer build checks that no arithmetic overflows on the way), and a
// search must still come back with a legal move afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "control/input.h"
#include "control/settings.h"
#include "driver/commands.h"
#include "movegen/generate.h"
#include "search/root_search.h"
#include "support/test_support.h"

namespace {

using namespace tarvok;

// Feeds the lines to read_command (White to move) until the end of input and
// returns what it wrote.
std::string read_lines(const std::string& lines) {
  std::FILE* out = std::tmpfile();
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(out), STDOUT_FILENO);
  input_from_memory(lines);
  read_command(White);
  input_from_descriptor(0);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string written;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  return written;
}

struct NumberCase {
  const char* line;
  Millis budget;
  int depth;
  const char* written;  // a line the command must write, or "" for none
};

// 2147483647 * 14 / 55000 seconds in milliseconds, the largest budget a clock can give.
constexpr Millis LargestClockBudget = 546632201;

const NumberCase Cases[] = {
    {"time -1", 0, 32, ""},
    {"time -2147483648", 0, 32, ""},
    {"time -2147483649", 0, 32, ""},
    {"time 2147483647", LargestClockBudget, 32, ""},
    {"time 2147483648", LargestClockBudget, 32, ""},
    {"time 99999999999999999999999999", LargestClockBudget, 32, ""},
    {"otim -99999999999999999999", DefaultTimeBudget, 4, ""},
    {"otim 99999999999999999999", DefaultTimeBudget, 4, ""},
    {"level 40 -5 0", 0, 32, ""},
    {"level -2147483649 -2147483649 -2147483649", 0, 32, ""},
    {"level 99999999999 99999999999 99999999999", LargestClockBudget, 32, ""},
    {"st -1", 0, 32, ""},
    {"st -2147483649", 0, 32, ""},
    {"st 2147483648", INT_MAX * 1000LL, 32, ""},
    {"st 99999999999999999999", INT_MAX * 1000LL, 32, ""},
    {"sd -1", DefaultTimeBudget, -1, ""},
    {"sd -2147483649", DefaultTimeBudget, INT_MIN, ""},
    {"sd 2147483648", DefaultTimeBudget, INT_MAX, ""},
    {"set_depth -1", DefaultTimeBudget, 1, "maximum search depth is 1 plies\n"},
    {"set_depth -2147483649", DefaultTimeBudget, 1, "maximum search depth is 1 plies\n"},
    {"set_depth 2147483648", DefaultTimeBudget, 25, "maximum search depth is 25 plies\n"},
    {"set_depth 99999999999999999999", DefaultTimeBudget, 25, "maximum search depth is 25 plies\n"},
    {"ping -2147483648", DefaultTimeBudget, 4, "pong -2147483648\n"},
    {"ping -2147483649", DefaultTimeBudget, 4, "pong -2147483648\n"},
    {"ping 2147483648", DefaultTimeBudget, 4, "pong 2147483647\n"},
    {"ping 99999999999999999999", DefaultTimeBudget, 4, "pong 2147483647\n"},
};

TEST(NumericCommands, OutOfRangeNumbersGiveClampedSettings) {
  for (const NumberCase& c : Cases) {
    SCOPED_TRACE(c.line);
    tarvok::testing::reset_engine();
    xboard_mode = 1;  // no prompts in the captured text
    const std::string written = read_lines(std::string(c.line) + "\n");
    EXPECT_EQ(time_budget, c.budget);
    EXPECT_EQ(max_depth, c.depth);
    EXPECT_NE(written.find(c.written), std::string::npos) << written;
  }
}

bool is_legal_for(int side, const Move& move) {
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  for (int i = 0; i <= list.last; ++i)
    if (list.moves[i].from == move.from && list.moves[i].to == move.to) return true;
  return false;
}

// The settings that leave a search short enough to run here: no time at all,
// and depths at and below zero, which act as one iteration.
TEST(NumericCommands, SearchStillPlaysAfterExtremeSettings) {
  for (const char* line : {"time -2147483649", "st -5", "level 0 -99999999999 0", "sd -2147483649", "sd 0"}) {
    SCOPED_TRACE(line);
    tarvok::testing::reset_engine();
    xboard_mode = 1;
    show_stats = 0;
    read_lines(std::string(line) + "\n");
    search_go = 1;
    chosen_move = no_move;
    ASSERT_EQ(root_search(White), 0);
    EXPECT_TRUE(is_legal_for(White, chosen_move));
  }
}

}  // namespace
