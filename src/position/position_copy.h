// A copy of the calling thread's position that another thread can take over:
// how a search thread gets the game's position to work on.
#pragma once

#include <vector>

#include "position/position.h"
#include "position/zobrist.h"

namespace tarvok {

struct PositionCopy {
  PositionSnapshot records;
  int first_ply = 0;                    // the history below is from this ply up to the current one
  std::vector<GameStateBlock> states;
  std::vector<PositionKey> keys;
};

// The calling thread's position with the part of its history that the draw rules can still reach.
PositionCopy copy_position();

// Makes the calling thread's position the copied one.
void adopt_position(const PositionCopy& copy);

}  // namespace tarvok
