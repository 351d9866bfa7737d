// The strength limit: the level from an Elo rating and what each level allows.
#include <gtest/gtest.h>

#include "strong/strength.h"

namespace tarvok {
namespace {

using namespace strong;

// The fixture gives each test its own default settings, and its helper works the limit out again
// from them on every call, so a test changes a field and asks anew. One test walks the skill
// levels downwards, the other compares limits set by rating with limits set by level.
struct StrengthOptions : ::testing::Test {
  StrengthSettings settings;
  StrengthLimit strength_limit() const { return strong::strength_limit(settings); }
};

TEST_F(StrengthOptions, TheFullLevelIsNoLimitAndLowerLevelsSearchLessAndGuessMore) {
  EXPECT_FALSE(strength_limit().active);
  StrengthLimit previous;
  for (int level = MaxSkillLevel - 1; level >= 0; --level) {
    SCOPED_TRACE(level);
    settings.skill_level = level;
    const StrengthLimit limit = strength_limit();
    ASSERT_TRUE(limit.active);
    EXPECT_GT(limit.lines, 1);
    // The first level visited has no predecessor to compare with. Below it the nodes must fall
    // strictly, while the margin may stay equal.
    if (level < MaxSkillLevel - 1) {
      EXPECT_LT(limit.nodes, previous.nodes);
      EXPECT_GE(limit.margin, previous.margin);
    }
    previous = limit;
  }
  // After the loop this holds the limit of level 0.
  EXPECT_GE(previous.nodes, 32) << "even the lowest level sees a few plies";
}

TEST_F(StrengthOptions, TheEloPicksTheLevelAlongTheMeasuredTable) {
  EXPECT_EQ(level_for_elo(min_limit_elo() - 500), level_for_elo(min_limit_elo()));
  EXPECT_LT(level_for_elo(max_limit_elo()), MaxSkillLevel) << "a limited strength is always below the full one";
  double previous = -1;
  for (int elo = min_limit_elo(); elo <= max_limit_elo(); elo += 50) {
    EXPECT_GE(level_for_elo(elo), previous) << elo;
    previous = level_for_elo(elo);
  }
  // The Elo counts only with UCI_LimitStrength, and then instead of the skill level.
  settings.limit_elo = min_limit_elo();
  EXPECT_FALSE(strength_limit().active);
  settings.skill_level = static_cast<int>(level_for_elo(min_limit_elo()));
  const StrengthLimit at_level = strength_limit();
  settings.limit_strength = true;
  // A different skill level is set on purpose: were it still read, the nodes would not match those
  // taken at the lowest rating's level.
  settings.skill_level = 17;
  EXPECT_EQ(strength_limit().nodes, at_level.nodes);
  EXPECT_EQ(strength_limit().margin, at_level.margin);
}

}  // namespace
}  // namespace tarvok
