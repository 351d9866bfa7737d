/*
 * Picks the network's or the hand-written score; the latter is summed for White, blended by phase
 * and negated for Black.
 */
#include "strong/evaluate.h"

#include "strong/accumulator.h"
#include "strong/eval_terms.h"
#include "strong/network.h"

namespace tarvok::strong {

int hand_evaluate(int side) {
  ScoreSum sum;
  const int phase = collect_features(side, sum);
  const int white = taper(sum.mg, sum.eg, phase);
  return side == White ? white : -white;
}

int evaluate(int side) { return UseNetwork ? network_evaluate(side) : hand_evaluate(side); }

}  // namespace tarvok::strong
