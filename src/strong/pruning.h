// The margins and move counts of the strong search's pruning rules, from the named parameters.
#pragma once

#include "strong/search_params.h"

namespace tarvok::strong {

// How far the static score must stand above beta for a node to be cut without a search.
inline int reverse_futility_margin(int depth, bool improving) {
  return params::ReverseFutilityMargin * (depth - (improving ? 1 : 0));
}

// How far below alpha the static score must be for a node to be settled by quiescence.
inline int razor_margin(int depth) { return params::RazorBase + params::RazorPerDepthSquared * depth * depth; }

// What a quiet move may gain at most, by the depth left after its reduction.
inline int futility_margin(int depth) {
  return params::FutilityBase + params::FutilityPerDepth * (depth > 0 ? depth : 0);
}

// The moves after which a node's remaining quiet moves are skipped.
inline int late_move_count(int depth, bool improving) {
  return (params::LateMoveBase + depth * depth) / (improving ? 1 : 2);
}

}  // namespace tarvok::strong
