// engine_srand/engine_rand follow the C library's srand/rand sequence exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "position/random.h"

namespace tarvok {
namespace {

class EngineRandom : public ::testing::TestWithParam<unsigned> {};

TEST_P(EngineRandom, MatchesTheLibrarySequence) {
  const unsigned seed = GetParam();
  engine_srand(seed);
  std::srand(seed);
  for (int i = 0; i < 5000; ++i) {
    const int expected = std::rand();
    const int got = engine_rand();
    ASSERT_EQ(got, expected) << "seed " << seed << ", draw " << i;
  }
}

// 0 is taken as 1 by the library; seeds above INT_MAX are used as their 32-bit pattern.
INSTANTIATE_TEST_SUITE_P(Seeds, EngineRandom,
                         ::testing::Values(1u, 0u, 2u, 42u, 12345u, 127773u, 1700000000u, 2147483647u, 2147483648u,
                                           4000000000u, 4294967295u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST(EngineSrand, ReseedingRestartsTheSequence) {
  engine_srand(99);
  const int first = engine_rand();
  for (int i = 0; i < 100; ++i) engine_rand();
  engine_srand(99);
  EXPECT_EQ(engine_rand(), first);
}

}  // namespace
}  // namespace tarvok
