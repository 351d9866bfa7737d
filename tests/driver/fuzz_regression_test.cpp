// Replays the fuzzer's findings and its seed inputs through the same session
// harness the fuzzer runs: every input must end without a failed check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/command_harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_in(const fs::path& directory) {
  std::vector<fs::path> files;
  if (fs::is_directory(directory))
    for (const auto& entry : fs::directory_iterator(directory))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

void replay_all(const fs::path& directory, std::size_t at_least) {
  const std::vector<fs::path> files = inputs_in(directory);
  ASSERT_GE(files.size(), at_least) << directory;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tarvok::harness::SessionReport report;
    {
      tarvok::harness::SilencedStdout quiet;
      report = tarvok::harness::run_fuzz_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(report.failure, "") << file.filename();
    EXPECT_TRUE(report.ended_by_quit) << file.filename();
  }
}

TEST(FuzzRegression, FindingsReplayCleanly) {
  replay_all(fs::path(TARVOK_TEST_DATA) / "fuzz_regressions", 1);
}

TEST(FuzzRegression, SeedInputsReplayCleanly) {
  replay_all(fs::path(TARVOK_TEST_DATA) / ".." / ".." / "fuzz" / "corpus", 10);
}

// The harness itself: a typed game, a self-played one and the end of input.
TEST(FuzzRegression, HarnessPlaysThroughTheRealLoop) {
  tarvok::harness::SessionReport typed, selfplay;
  {
    tarvok::harness::SilencedStdout quiet;
    typed = tarvok::harness::run_session({}, 7, "e2e4\nundo\nundo\nd2d4\ngo\n");
    selfplay = tarvok::harness::run_session({"-pC", "-d"}, 7, "");
  }
  EXPECT_EQ(typed.failure, "");
  EXPECT_TRUE(typed.ended_by_quit);
  // e2e4 and the engine's answer, both taken back; then d2d4 and, after go, the engine's answer.
  EXPECT_EQ(typed.moves_played, 4);
  EXPECT_EQ(typed.engine_moves, 2);
  EXPECT_EQ(selfplay.failure, "");
  EXPECT_GT(selfplay.engine_moves, 10);
  EXPECT_EQ(selfplay.engine_moves, selfplay.moves_played);
}

}  // namespace
