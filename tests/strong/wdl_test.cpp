// The win/draw/loss model: chances per mille that add up, mirror between the
// sides, grow with the score and are certain for a mate.
#include <gtest/gtest.h>

#include "strong/score.h"
#include "strong/wdl.h"

namespace tarvok::strong {
namespace {

TEST(WinDrawLoss, ChancesAddUpMirrorAndGrowWithTheScore) {
  WinDrawLoss previous = win_draw_loss(-2000);
  for (int score = -2000; score <= 2000; score += 10) {
    const WinDrawLoss chances = win_draw_loss(score);
    const WinDrawLoss mirrored = win_draw_loss(-score);
    EXPECT_EQ(chances.win + chances.draw + chances.loss, 1000) << score;
    EXPECT_GE(chances.draw, 0) << score;
    EXPECT_EQ(chances.win, mirrored.loss) << score;
    EXPECT_GE(chances.win, previous.win) << score;
    EXPECT_LE(chances.loss, previous.loss) << score;
    previous = chances;
  }
  const WinDrawLoss level = win_draw_loss(0);
  EXPECT_GT(level.draw, level.win);
  EXPECT_EQ(level.win, level.loss);
  EXPECT_GT(win_draw_loss(1000).win, 900);
}

TEST(WinDrawLoss, AMateIsCertain) {
  EXPECT_EQ(win_draw_loss(mate_in(3)).win, 1000);
  EXPECT_EQ(win_draw_loss(mated_in(4)).loss, 1000);
}

}  // namespace
}  // namespace tarvok::strong
