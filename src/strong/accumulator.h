// The network's first layer, kept for both sides' views of a search worker's
// position: a stack with an entry per ply, each pushed with the record of
// what its move changed on the board and brought up to date only when an
// evaluation needs it. A side's half is rebuilt when its King moves to
// another bucket: from a per-stack cache that holds, for every bucket and
// reflection, the half and the board it was last computed for, so that only
// the pieces that differ from that board are added or removed.
#pragma once

#include <array>

#include "strong/board/position.h"
#include "strong/network.h"
#include "strong/score.h"

namespace tarvok::strong {

// Both views: [0] White's, [1] Black's.
struct Accumulator {
  std::array<AccumulatorHalf, 2> half;
  bool operator==(const Accumulator&) const = default;
};

// The first layer computed from the whole board.
Accumulator full_accumulator(const Position& pos, const NetworkWeights& weights);

class AccumulatorStack {
 public:
  // The stack starts afresh at the position a search starts from, and the
  // refresh cache is emptied (the network in use may have changed).
  void reset();
  // A move was made: `changed` tells what it changed.
  void push(const ChangedPieces& changed);
  // A passed move: the board is as it was.
  void push_unchanged();
  void pop();
  // The network's score of `pos` (the position the pushes led to) for its side to move.
  int evaluate(const Position& pos, const NetworkWeights& weights);
  // The top, brought up to date.
  const Accumulator& current(const Position& pos, const NetworkWeights& weights);

 private:
  struct Entry {
    Accumulator accumulator;
    ChangedPieces changed;  // from the entry below to this one
    std::array<bool, 2> computed{};
  };
  // A half and the board it was computed for: by colour (White, Black), then type.
  struct Cached {
    AccumulatorHalf half;
    std::array<std::array<Bitboard, 7>, 2> pieces;
    bool valid = false;
  };
  // The root and every ply the search reaches, quiescence included, with room to spare.
  static constexpr int StackSize = MaxPly + 8;
  static constexpr int CacheKeys = 2 * NetMaxBuckets;  // bucket and reflection

  void refresh(AccumulatorHalf& half, int view, const Position& pos, const NetworkWeights& weights);

  std::array<Entry, StackSize> entries_;
  int top_ = 0;
  // Plies played past the end of the stack; their evaluations refresh from the board.
  int beyond_ = 0;
  Accumulator scratch_;
  std::array<std::array<Cached, CacheKeys>, 2> cache_;
};

}  // namespace tarvok::strong
