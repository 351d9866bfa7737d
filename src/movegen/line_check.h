// Whether a line of moves can be played from the position, for lines that a
// search took partly from other branches.
#pragma once

#include <span>

#include "control/move.h"

namespace tarvok {

struct LineFacts {
  int legal = 0;       // the moves from the start of the line that are legal one after another
  bool mates = false;  // all of them are, and the side to move after them is mated
};

// Plays the line from the global position with `side` to move as far as its
// moves are legal (matched to the generated moves by their squares and
// promotion) and takes it back: the position is the same again on return.
LineFacts play_through(int side, std::span<const Move> line);

}  // namespace tarvok
