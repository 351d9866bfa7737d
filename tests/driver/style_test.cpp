// Choosing the play style: the command-line option, the xboard option and its feature line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/style.h"
#include "driver/game_loop.h"
#include "control/settings.h"
#include "support/command_harness.h"
#include "transcript.h"

namespace tarvok {
namespace {

// Resets the settings first, so every call starts from the defaults whatever the call before it
// chose. The result is what read_options printed, empty when it had nothing to say.
std::string read_args(std::vector<std::string> args) {
  reset_settings();
  // The program name goes in before the pointers are taken: inserting moves the strings, and
  // pointers collected earlier would dangle.
  args.insert(args.begin(), "tarvok");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // The closing null is not counted: with two options args.size() is 3 and argv holds four
  // entries.
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  read_options(static_cast<int>(args.size()), argv.data());
  return ::testing::internal::GetCapturedStdout();
}

TEST(StyleOption, TheCommandLineChoosesTheStyleBesideTheLetterOptions) {
  EXPECT_EQ(read_args({}), "");
  EXPECT_EQ(play_style, Style::Classic) << "classic is the default";
  EXPECT_EQ(read_args({"--style=strong"}), "");
  EXPECT_EQ(play_style, Style::Strong);
  EXPECT_EQ(read_args({"--style=strong", "--style=classic"}), "");
  EXPECT_EQ(play_style, Style::Classic);
  // The style stands between two letter options to show that parsing goes on past it: -t7 gives a
  // time_budget of 7000, and -d prints the one message.
  EXPECT_EQ(read_args({"-t7", "--style=strong", "-d"}), "[Tarvok] draw claim off \n");
  EXPECT_EQ(play_style, Style::Strong);
  EXPECT_EQ(time_budget, 7000);
  EXPECT_EQ(draw_claim_enabled, 0);
  EXPECT_EQ(read_args({"--style=fast"}),
            "Error (unknown option): --style=fast (the style is --style=classic or --style=strong)\n");
  EXPECT_EQ(play_style, Style::Classic);
  // The settings are globals, so they are put back for the tests that run later in this process.
  reset_settings();
}

// Each session starts from a style other than the one its option line asks for, so a line that was
// ignored would show.
TEST(StyleOption, XboardSwitchesTheStyleThroughItsOption) {
  harness::SilencedStdout quiet;
  harness::run_session({}, 1, "xboard\nprotover 2\noption Style=Strong\n");
  EXPECT_EQ(play_style, Style::Strong);
  harness::run_session({"--style=strong"}, 1, "xboard\noption Style=Classic\n");
  EXPECT_EQ(play_style, Style::Classic);
  harness::run_session({"--style=strong"}, 1, "xboard\noption Hash=64\n");
  EXPECT_EQ(play_style, Style::Strong) << "another option changes nothing";
  reset_settings();
}

TEST(StyleOption, TheFeatureLineShowsTheChosenStyleFirst) {
  const testing::Transcript classic = testing::run_engine("xboard\nprotover 2\n");
  const testing::Transcript strong = testing::run_engine("xboard\nprotover 2\n", {"--style=strong"});
  // The asterisk marks the current choice, and the leading newline in the pattern ties the match
  // to the start of a line.
  for (const auto& [t, line] : {std::pair{&classic, "\nfeature option=\"Style -combo *Classic /// Strong\"\n"},
                                std::pair{&strong, "\nfeature option=\"Style -combo Classic /// *Strong\"\n"}}) {
    const std::size_t style = t->output.find(line);
    EXPECT_NE(style, std::string::npos) << t->describe();
    EXPECT_LT(style, t->output.find("feature option=\"Threads")) << t->describe();
    EXPECT_LT(style, t->output.find("feature setboard=1 analyze=1\n")) << t->describe();
  }
}

TEST(StyleOption, ConsoleNamesAnUnknownOption) {
  const testing::Transcript t = testing::run_engine("option Colour=Blue\n");
  EXPECT_NE(t.output.find("Error (unknown option): Colour=Blue\n"), std::string::npos) << t.describe();
}

// The strong style plays through the real binary under xboard, thinking lines in centiseconds.
TEST(StyleOption, StrongStylePlaysAnXboardGame) {
  const testing::Transcript t =
      testing::run_engine("xboard\nprotover 2\noption Style=Strong\nnew\nsd 5\ne2e4\n", {}, 20.0);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<std::string> lines = t.lines();
  bool moved = false;
  int thinking = 0;
  for (const std::string& line : lines) {
    if (line.rfind("move ", 0) == 0) moved = true;
    // A thinking line starts with its depth, so with sd 5 the lines for depths 1 to 5 are counted,
    // while the move line starts with a letter.
    if (!line.empty() && line[0] >= '1' && line[0] <= '9') ++thinking;
  }
  EXPECT_TRUE(moved) << t.describe();
  EXPECT_EQ(thinking, 5) << "one thinking line per iteration: " << t.describe();
}

}  // namespace
}  // namespace tarvok
