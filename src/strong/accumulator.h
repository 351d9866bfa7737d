// The network's first layer, kept for both sides' views of the global position
// and updated from each move record as the strong search makes and unmakes
// moves: one stack per search thread, an entry per ply, each entry brought up
// to date only when an evaluation needs it.
#pragma once

#include <array>

#include "control/move.h"
#include "strong/network.h"

namespace tarvok::strong {

// Both views: [0] White's, [1] Black's.
struct Accumulator {
  std::array<AccumulatorHalf, 2> half;
  bool operator==(const Accumulator&) const = default;
};

// The first layer computed from the whole board.
Accumulator full_accumulator(const NetworkWeights& weights);

// This thread's stack starts afresh from the global position: at the start of every search.
void refresh_accumulator();

// make_move with the network's update pushed (when the network evaluates), and its reverse.
void play_move(int side, const Move& move);
void take_back_move(int side, const Move& move);

// The top of this thread's stack, brought up to date.
const Accumulator& current_accumulator();

// The network's score of the global position for `side` to move, from the top of the stack.
int network_evaluate(int side);

}  // namespace tarvok::strong
