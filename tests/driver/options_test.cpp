// The command-line options, read directly and through the real binary.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <vector>

#include "control/settings.h"
#include "driver/game_loop.h"
#include "driver/version.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

// A snapshot of the globals the options may change. Comparing it whole checks not only that an
// option sets its own field but also that it leaves the others alone. current() and Base fill it
// by position, and seven neighbouring fields are plain ints, so a reordering here would still
// compile and must be repeated in both.
struct Settings {
  long long time_budget;
  int show_board, show_stats, draw_claim_enabled, resign_enabled, computer_side, play_both, force_mode;
  bool operator==(const Settings&) const = default;
};

// Googletest finds this operator by argument-dependent lookup and prints both sides of a failed
// comparison with it; otherwise it would dump raw bytes.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  return out << "{time " << s.time_budget << ", board " << s.show_board << ", stats " << s.show_stats << ", draw "
             << s.draw_claim_enabled << ", resign " << s.resign_enabled << ", computer " << s.computer_side
             << ", both " << s.play_both << ", force " << s.force_mode << "}";
}

Settings current() {
  return {time_budget, show_board, show_stats, draw_claim_enabled, resign_enabled, computer_side, play_both, force_mode};
}

// The settings after reset_settings with both display switches off, so that -s and -S show.
constexpr Settings Base{DefaultTimeBudget, 0, 0, 1, 1, Black, 0, 0};

// args leaves out the program name, which read_args puts in front. The output is compared whole,
// so an unexpected extra line fails the case.
struct OptionCase {
  std::vector<std::string> args;
  Settings expected;
  std::string output;
};

// Runs read_options inside the test process from a known start and returns what it printed. The
// changed globals stay in place for the caller to inspect, so the caller has to reset them
// afterwards.
std::string read_args(const std::vector<std::string>& args) {
  reset_settings();
  show_board = 0;
  show_stats = 0;
  // The strings must all be in storage before argv takes pointers into them: a later insertion
  // could reallocate the vector and leave those pointers dangling.
  std::vector<std::string> storage{"tarvok"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  // As with main's own argv, a null pointer ends the array and is not counted, which is why argc
  // comes from storage and not from argv.
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  read_options(static_cast<int>(storage.size()), argv.data());
  return ::testing::internal::GetCapturedStdout();
}

// Lets a row name only its difference from Base. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture anything.
Settings with(void (*change)(Settings&)) {
  Settings s = Base;
  change(s);
  return s;
}

// The space before the newline is part of the expected text, since the output is compared exactly.
const std::string DrawOff = "[Tarvok] draw claim off \n";
const std::string ResignOff = "[Tarvok] resign off\n";

class ReadOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ReadOptions, SettingsAndOutput) {
  const OptionCase& c = GetParam();
  std::string line;
  // The quotes keep an empty argument visible in the failure message.
  for (const std::string& arg : c.args) line += "\"" + arg + "\" ";
  const std::string out = read_args(c.args);
  EXPECT_EQ(current(), c.expected) << line;
  EXPECT_EQ(out, c.output) << line;
  // The settings are process-wide, so they are put back for the next test. The checks above are
  // EXPECT, not ASSERT, so this line is reached even when one fails.
  reset_settings();
}

// Budgets are in milliseconds: "-t12abc" reads 12 and gives 12000. Messages come in argument
// order, once per occurrence, so "-r" "-d" expects ResignOff before DrawOff.
INSTANTIATE_TEST_SUITE_P(
    ArgumentLists, ReadOptions,
    ::testing::Values(
        OptionCase{{}, Base, ""},
        OptionCase{{"-S"}, with([](Settings& s) { s.show_board = s.show_stats = 1; }), ""},
        OptionCase{{"-s"}, with([](Settings& s) { s.show_board = 1; }), ""},
        OptionCase{{"-d"}, with([](Settings& s) { s.draw_claim_enabled = 0; }), DrawOff},
        OptionCase{{"-r"}, with([](Settings& s) { s.resign_enabled = 0; }), ResignOff},
        OptionCase{{"-r", "-d"}, with([](Settings& s) { s.draw_claim_enabled = s.resign_enabled = 0; }), ResignOff + DrawOff},
        OptionCase{{"-d", "-d"}, with([](Settings& s) { s.draw_claim_enabled = 0; }), DrawOff + DrawOff},
        OptionCase{{"-draw"}, with([](Settings& s) { s.draw_claim_enabled = 0; }), DrawOff},  // only the letter counts
        // the budget: atoi of the rest of the same argument
        OptionCase{{"-t30"}, with([](Settings& s) { s.time_budget = 30000; }), ""},
        OptionCase{{"-t"}, with([](Settings& s) { s.time_budget = 0; }), ""},
        OptionCase{{"-t", "30", "-d"}, with([](Settings& s) { s.time_budget = 0; }), ""},  // "30" ends the scan
        OptionCase{{"-t12abc"}, with([](Settings& s) { s.time_budget = 12000; }), ""},
        OptionCase{{"-tabc"}, with([](Settings& s) { s.time_budget = 0; }), ""},
        OptionCase{{"-t+7"}, with([](Settings& s) { s.time_budget = 7000; }), ""},
        OptionCase{{"-t99999999999"}, with([](Settings& s) { s.time_budget = INT_MAX * 1000LL; }), ""},  // saturates
        OptionCase{{"-t5", "-t9"}, with([](Settings& s) { s.time_budget = 9000; }), ""},
        // the side switches: only the character right after -p
        OptionCase{{"-pW"}, with([](Settings& s) { s.computer_side = White; }), ""},
        OptionCase{{"-pC"}, with([](Settings& s) { s.play_both = 1; }), ""},
        OptionCase{{"-pS"}, with([](Settings& s) { s.force_mode = 1; }), ""},
        OptionCase{{"-pWC"}, with([](Settings& s) { s.computer_side = White; }), ""},
        OptionCase{{"-pCS"}, with([](Settings& s) { s.play_both = 1; }), ""},
        OptionCase{{"-pSW"}, with([](Settings& s) { s.force_mode = 1; }), ""},
        OptionCase{{"-pC", "-pS"}, with([](Settings& s) { s.play_both = s.force_mode = 1; }), ""},
        OptionCase{{"-pB"}, Base, ""}, OptionCase{{"-pw"}, Base, ""}, OptionCase{{"-p"}, Base, ""},
        // unknown letters are skipped, the scan goes on
        OptionCase{{"-q", "-Z", "-", "--d", "-d"}, with([](Settings& s) { s.draw_claim_enabled = 0; }), DrawOff},
        // the scan stops at the first argument that does not begin with '-'
        OptionCase{{"foo", "-d"}, Base, ""},
        OptionCase{{"-s", "x-d", "-d", "-r"}, with([](Settings& s) { s.show_board = 1; }), ""},
        OptionCase{{"", "-d"}, Base, ""},
        OptionCase{{"-r", "game", "-d"}, with([](Settings& s) { s.resign_enabled = 0; }), ResignOff}),
    [](const auto& info) {
      std::string args;
      for (const std::string& arg : info.param.args) args += arg + " ";
      return testing::case_name(info.index, args.empty() ? "no arguments" : args);
    });

TEST(CommandLine, IgnoreInterruptsWithX) {
  // The signal action belongs to the whole test process, so it is saved here and restored below. A
  // null new action makes sigaction only query.
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &saved), 0);
  read_args({"-x"});
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGINT, &saved, nullptr);
  reset_settings();
}

// Runs the engine with empty standard input; returns its output and exit status.
struct RunResult {
  std::string output;
  // Stays -1 when the pipe cannot be made, and is also -1 when the child ends by a signal instead
  // of exiting.
  int status = -1;
  bool timed_out = false;
};

// The child becomes the engine with its standard output on a pipe; the parent collects that output
// until it ends or ten seconds have passed, then reaps the child.
RunResult run_binary(const std::vector<std::string>& args) {
  RunResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<std::string> storage{TARVOK_BINARY};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process, and 127 then shows up as the status.
    _exit(127);
  }
  // While the parent held this write end open, read would never report end of output and each run
  // would last until the deadline.
  close(out[1]);
  // One deadline covers the whole run, so an engine that keeps writing is stopped as well as a
  // silent one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fd{out[0], POLLIN, 0};
    // A timeout or an interrupted poll just goes round again; the check at the top of the loop
    // decides whether time is up.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(CommandLine, BinaryWritesBannerAndOptionMessagesAndEndsAtEndOfInput) {
  const RunResult run = run_binary({"-d", "-r"});
  ASSERT_FALSE(run.timed_out) << run.output;
  const std::string expected =
      "Tarvok KM 2.6g by Corwent\n"
      "Winboard & Knightmate variant support\n"
      "[Dalmire 28-05-08]\n"
      "\n"
      "[Tarvok] draw claim off \n"
      "[Tarvok] resign off\n";
  // Only the beginning is compared, so later output is free. Output shorter than expected simply
  // compares unequal.
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
  EXPECT_EQ(run.status, 0);
}

// --help and --version answer before the banner and exit 0; like every
// option they count only before the first argument that is not an option, and
// only as whole words, so "--d" and "--helpx" stay ignored letters.
TEST(CommandLine, HelpAndVersionAnswerBeforeTheBannerAndExitZero) {
  const std::string banner = "Tarvok KM 2.6g by Corwent\n";
  // The name and version of the banner, xboard's myname and UCI's id name;
  // its number is the release's.
  const std::string version = "Tarvok KM 2.6g\n";
  // Ties the literal above to the release constant: changing the number in only one place fails
  // here.
  EXPECT_EQ(version.find("Tarvok KM " + std::string(ReleaseVersion)), 0u);
  // starts_with also selects the stricter checks below: a version case must print nothing else,
  // and a case not expecting the banner must not contain it anywhere.
  struct Case {
    std::vector<std::string> args;
    std::string starts_with;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: tarvok [OPTION]...\n"},
      {{"--version"}, version},
      {{"-d", "-pW", "--version"}, version},
      {{"--version", "--help"}, version},
      {{"--help", "--version"}, "Usage: tarvok"},
      {{"game", "--help"}, banner},
      {{"--helpx"}, banner},
      {{"--d", "--version"}, version},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    const RunResult run = run_binary(c.args);
    ASSERT_FALSE(run.timed_out) << line << run.output;
    EXPECT_EQ(run.output.substr(0, c.starts_with.size()), c.starts_with) << line;
    EXPECT_EQ(run.status, 0) << line;
    if (c.starts_with == version) {
      EXPECT_EQ(run.output, version) << line;
    }
    if (c.starts_with != banner) {
      EXPECT_EQ(run.output.find(banner), std::string::npos) << line;
    }
  }
  const RunResult help = run_binary({"--help"});
  // The two leading spaces look for the option as an indented entry of the help text, not for a
  // chance mention inside a sentence.
  for (const char* option : {"-pW", "-pC", "-pS", "-t<seconds>", "-d", "-r", "-x", "-s, -S", "--help", "--version"}) {
    EXPECT_NE(help.output.find(std::string("  ") + option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tarvok
