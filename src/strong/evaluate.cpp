#include "strong/evaluate.h"

#include "strong/eval_terms.h"

namespace tarvok::strong {

int evaluate(int side) {
  ScoreSum sum;
  const int phase = collect_features(side, sum);
  const int white = taper(sum.mg, sum.eg, phase);
  return side == White ? white : -white;
}

}  // namespace tarvok::strong
