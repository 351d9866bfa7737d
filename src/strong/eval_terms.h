// The features of the strong evaluation, handed term by term to a consumer: the
// evaluation weighs them, the tuner records them.
#pragma once

#include <array>

#include "control/types.h"
#include "strong/eval_layout.h"
#include "strong/eval_weights.h"

namespace tarvok::strong {

// Sums the weighted features, White minus Black, for the middle game and the endgame.
struct ScoreSum {
  int mg = 0;
  int eg = 0;
  void add(int color, int term, int count) {
    const int signed_count = color == White ? count : -count;
    mg += signed_count * StrongWeights[term].mg;
    eg += signed_count * StrongWeights[term].eg;
  }
};

// Counts each feature, White minus Black: the evaluation is the weights' dot product
// with these counts, which is what the tuner fits.
struct FeatureCounts {
  std::array<int, TermCount> counts{};
  void add(int color, int term, int count) { counts[term] += color == White ? count : -count; }
};

// The blend of the two sums by phase, for White.
inline int taper(int mg, int eg, int phase) { return (mg * phase + eg * (PhaseMax - phase)) / PhaseMax; }

}  // namespace tarvok::strong
