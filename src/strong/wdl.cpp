#include "strong/wdl.h"

#include <cmath>

#include "strong/score.h"

namespace tarvok::strong {

namespace {

// win = 1 / (1 + exp((centre - score) / scale)), loss the same at -score,
// draw the rest: the centre and scale of the highest likelihood over 42,245
// scored moves of 443 games of the strong style at 10 s + 0.1 s (self-play
// and against Fairy-Stockfish; tools/wdl_fit.py, scores up to 1000 cp).
constexpr double Centre = 227.0;
constexpr double Scale = 210.0;

int per_mille(double share) { return static_cast<int>(std::lround(share * 1000)); }

}  // namespace

WinDrawLoss win_draw_loss(int score) {
  if (score >= MateBound) return {1000, 0, 0};
  if (score <= -MateBound) return {0, 0, 1000};
  const int win = per_mille(1 / (1 + std::exp((Centre - score) / Scale)));
  const int loss = per_mille(1 / (1 + std::exp((Centre + score) / Scale)));
  return {win, 1000 - win - loss, loss};
}

}  // namespace tarvok::strong
