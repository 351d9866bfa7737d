// The strong style's hand-written evaluation of a strong::Position: every feature
// handed term by term to a consumer (ScoreSum weighs them, FeatureCounts counts
// them for the tuner), and the score they add up to.
#pragma once

#include "strong/eval_terms.h"

namespace tarvok::strong {

class Position;

// Hands every feature of `pos` to `sink` and returns the material phase,
// 0 (no Mann, Bishop, Rook or Queen) to PhaseMax.
template <typename Sink>
int collect_features(const Position& pos, Sink& sink);

// The hand-written terms' score in centipawns for the side to move.
int hand_evaluate(const Position& pos);

}  // namespace tarvok::strong
