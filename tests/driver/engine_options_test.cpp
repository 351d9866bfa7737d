// The one table of engine options: every value is checked against the
// option's type and range, a bad one changes nothing and says why, and both
// protocols set the same options.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/search_limits.h"
#include "control/style.h"
#include "driver/engine_options.h"
#include "driver/transcript.h"
#include "support/engine_process.h"
#include "strong/network.h"
#include "driver/strong_play.h"
#include "strong/search_params.h"
#include "strong/table.h"
#include "strong/thread_pool.h"

namespace tarvok {
namespace {

struct OptionCase {
  const char* name;
  const char* value;
  const char* error;  // the start of the error text; empty when the value is taken
  const char* note = "";  // what is said of a number outside the range, which is taken as the nearest end
};

TEST(EngineOptions, ValuesAreCheckedAgainstTypeAndRange) {
  const OptionCase cases[] = {
      {"threads", "0", "", "Threads 0 is out of range (1 to 256): set to 1"},
      {"Threads", "4", ""},
      {"Threads", "2x", "Threads must be a whole number"},
      {"Threads", "", "Threads must be a whole number"},
      {"Threads", "+", "Threads must be a whole number"},
      {"HASH", "-5", "", "Hash -5 is out of range (1 to 65536): set to 1"},
      {"Hash", "2", ""},
      {"MultiPV", "501", "", "MultiPV 501 is out of range (1 to 500): set to 500"},
      {"Skill Level", "99999999999999999999", "", "Skill Level 99999999999999999999 is out of range (0 to 20): set to 20"},
      {"Move Overhead", "-1", "", "Move Overhead -1 is out of range (0 to 5000): set to 0"},
      {"Move Overhead", "100", ""},
      {"UCI_ShowWDL", "true", ""},
      {"UCI_AnalyseMode", "maybe", "UCI_AnalyseMode is true or false, not maybe"},
      {"Style", "STRONG", ""},
      {"Style", "fast", "Style is classic or strong, not fast"},
      {"UCI_Variant", "chess", "UCI_Variant is knightmate only, not chess"},
      {"Clear Hash", "", ""},
      {"Ponderous", "1", "no option Ponderous"},
      {"Evaluation", "Hand", ""},
      {"Evaluation", "fast", "Evaluation is network or hand, not fast"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    std::string note;
    const std::string error = set_engine_option(c.name, c.value, &note);
    if (*c.error == '\0') EXPECT_EQ(error, "");
    else EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(note, c.note);
  }
  // The good values stayed, the bad ones changed nothing.
  EXPECT_EQ(strong_engine().threads(), 4);
  EXPECT_EQ(strong_engine().table().megabytes(), 2);
  EXPECT_EQ(strong_engine().options.multipv, 500);
  EXPECT_EQ(strong_engine().options.strength.skill_level, strong::MaxSkillLevel);
  EXPECT_EQ(move_overhead_ms, 100);
  EXPECT_TRUE(strong_engine().options.show_wdl);
  EXPECT_FALSE(strong_engine().options.analyse_mode);
  EXPECT_EQ(play_style, Style::Strong);
  EXPECT_FALSE(strong_engine().options.use_network);
  // The classic style does without these, changed from their start-up values.
  EXPECT_EQ(changed_options_the_classic_style_ignores(),
            (std::vector<std::string>{"Evaluation", "Threads", "Hash", "MultiPV", "UCI_ShowWDL"}));
  EXPECT_EQ(set_engine_option("Evaluation", "network"), "");
  EXPECT_TRUE(strong_engine().options.use_network);
  set_engine_option("MultiPV", "1");
  set_engine_option("UCI_ShowWDL", "false");
  reset_engine_options();
  play_style = Style::Classic;
  EXPECT_EQ(strong_engine().threads(), 1);
  EXPECT_EQ(strong_engine().table().megabytes(), strong::DefaultTableMb);
  EXPECT_EQ(move_overhead_ms, 0);
  EXPECT_TRUE(changed_options_the_classic_style_ignores().empty());
}

TEST(EngineOptions, XboardSetsTheSameOptionsAndNamesABadValue) {
  const testing::Transcript t = testing::run_engine(
      "xboard\nprotover 2\noption Threads=3\noption Hash=0x\noption MultiPV=0\noption Clear Hash\noption Style=Strong\n"
      "cores 2\nmemory 16\nping 1\n");
  EXPECT_NE(t.output.find("Error (bad value): Hash must be a whole number from 1 to 65536, not 0x\n"), std::string::npos)
      << t.describe();
  EXPECT_NE(t.output.find("[Tarvok] MultiPV 0 is out of range (1 to 500): set to 1\n"), std::string::npos)
      << t.describe();
  EXPECT_NE(t.output.find("pong 1"), std::string::npos) << t.describe();
  EXPECT_EQ(t.output.find("Error (bad value)", t.output.find("not 0x\n") + 1), std::string::npos) << t.describe();
}

// A network file that cannot be read is named in an info string (UCI) or an
// error (xboard), and the engine goes on with the network it had.
TEST(EngineOptions, EvalFileErrorsAreReportedInBothProtocols) {
  const std::string missing = ::testing::TempDir() + "tarvok_no_such.tvn";
  const testing::Transcript uci = testing::run_engine("uci\nsetoption name EvalFile value " + missing +
                                                      "\nsetoption name Style value strong\nposition startpos\n"
                                                      "go depth 2\nquit\n");
  EXPECT_NE(uci.output.find("info string error: cannot open the network file " + missing + "; nothing changed\n"),
            std::string::npos)
      << uci.describe();
  EXPECT_NE(uci.output.find("bestmove "), std::string::npos) << uci.describe();
  const testing::Transcript xboard =
      testing::run_engine("xboard\nprotover 2\noption EvalFile=" + missing + "\nping 1\n");
  EXPECT_NE(xboard.output.find("Error (bad value): cannot open the network file " + missing + "\n"),
            std::string::npos)
      << xboard.describe();
}

// The option and the command line's --eval choose the same evaluation: the
// same search of the same position, node for node.
std::string depth_seven_search(const std::string& options, const std::vector<std::string>& args) {
  testing::EngineProcess engine(TARVOK_BINARY, args);
  if (!engine.started()) return "not started";
  engine.send("uci\n" + options + "position startpos moves e2e4 e7e5\ngo depth 7\n");
  if (!engine.wait_for("bestmove ", 60)) return "no bestmove: " + engine.output();
  engine.send("quit\n");
  engine.wait_exit(10);
  const std::string& out = engine.output();
  const std::size_t at = out.find("info depth 7 ");
  if (at == std::string::npos) return "no depth 7: " + out;
  // The line without its timing.
  const std::string line = out.substr(at, out.find('\n', at) - at);
  return line.substr(0, line.find(" nps ")) + line.substr(line.find(" pv "));
}

TEST(EngineOptions, EvaluationOptionSearchesAsTheCommandLineDoes) {
  const std::string strong = "setoption name Style value strong\n";
  const std::string by_option = depth_seven_search(strong + "setoption name Evaluation value hand\n", {});
  const std::string by_flag = depth_seven_search("", {"--style=strong", "--eval=hand"});
  const std::string network = depth_seven_search(strong, {});
  ASSERT_EQ(by_flag.rfind("info depth 7 ", 0), 0u) << by_flag;
  EXPECT_EQ(by_option, by_flag);
  EXPECT_NE(network, by_flag);
  const testing::Transcript t = testing::run_engine("uci\nquit\n");
  EXPECT_NE(t.output.find("option name Evaluation type combo default network var network var hand"),
            std::string::npos)
      << t.describe();
}

// The tunable search parameters as their list gives them.
struct Tunable {
  const char* name;
  int value, min, max, step;
};
#define TARVOK_TUNABLE_CASE(name, value, min, max, step) {#name, value, min, max, step},
const Tunable Tunables[] = {TARVOK_TUNABLE_PARAMS(TARVOK_TUNABLE_CASE, TARVOK_TUNABLE_CASE)};
#undef TARVOK_TUNABLE_CASE

#ifdef TARVOK_TUNE
// A tuning build takes the search's parameters by name; the reduction factors
// are in hundredths (every search computes its reductions from them).
TEST(EngineOptions, ATuningBuildSetsTheSearchParameters) {
  EXPECT_EQ(set_engine_option("reductionbase", "150"), "");
  EXPECT_EQ(strong::params::ReductionBase, 1.5);
  EXPECT_EQ(set_engine_option("FutilityBase", "77"), "");
  EXPECT_EQ(strong::params::FutilityBase, 77);
  EXPECT_EQ(set_engine_option("ReductionDivisor", "50").rfind("ReductionDivisor must be a whole number from 100", 0), 0u);
  EXPECT_EQ(strong::params::ReductionDivisor, 2.25);

  const testing::Transcript t = testing::run_engine("uci\nquit\n");
  EXPECT_NE(t.output.find("option name ReductionBase type spin default 50 min -100 max 300\n"), std::string::npos)
      << t.describe();

  EXPECT_EQ(set_engine_option("ReductionBase", "50"), "");
  EXPECT_EQ(set_engine_option("FutilityBase", "120"), "");
  EXPECT_EQ(strong::params::ReductionBase, 0.5);
}

// Every parameter of the list is a spin with the list's default and range, announced
// to the tuner with its step in the list's order; both ends of the range are taken
// and read back in the option's units.
TEST(EngineOptions, ATuningBuildOffersEveryParameterOfTheList) {
  const testing::Transcript t = testing::run_engine("uci\nquit\n");
  std::size_t last_mark = 0;
  for (const Tunable& p : Tunables) {
    const std::string name = p.name;
    EXPECT_NE(t.output.find("option name " + name + " type spin default " + std::to_string(p.value) + " min " +
                            std::to_string(p.min) + " max " + std::to_string(p.max) + "\n"),
              std::string::npos)
        << name << t.describe();
    const std::size_t mark = t.output.find("info string tunable " + name + " step " + std::to_string(p.step) + "\n");
    ASSERT_NE(mark, std::string::npos) << name << t.describe();
    EXPECT_GT(mark, last_mark) << name << " is out of the list's order";
    last_mark = mark;

    const auto option = std::find_if(engine_options().begin(), engine_options().end(),
                                     [&](const EngineOption& o) { return o.name == name; });
    ASSERT_NE(option, engine_options().end()) << name;
    for (const int value : {p.min, p.max, p.value}) {
      EXPECT_EQ(set_engine_option(name, std::to_string(value)), "") << name;
      EXPECT_EQ(option->current(), std::to_string(value)) << name;
    }
  }
  EXPECT_LT(last_mark, t.output.find("uciok\n"));
}
#else
// The normal build keeps them constants.
TEST(EngineOptions, TheSearchParametersAreNoOptionsOutsideATuningBuild) {
  for (const Tunable& p : Tunables)
    EXPECT_EQ(set_engine_option(p.name, std::to_string(p.value)), "no option " + std::string(p.name));
}
#endif

}  // namespace
}  // namespace tarvok
