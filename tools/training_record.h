// One training position as tarvok-datagen writes it and tarvok-train reads it.
#pragma once

#include <cstdint>

namespace tarvok::tools {

// The board from the side to move's point of view: that side's pieces are the
// "own" ones and its home rank is rank 1 (Black's positions are flipped).
// board[i / 2] holds square i (a1 = 0, h8 = 63) in its low nibble for even i,
// high nibble for odd i: 0 empty, 1..6 own Pawn..King, 7..12 the opponent's.
struct TrainingRecord {
  std::uint8_t board[32];
  std::int16_t score;    // the search's score for the side to move, centipawns
  std::uint8_t result;   // the game's result for the side to move: 0 loss, 1 draw, 2 win
  std::uint8_t reserved;
};
static_assert(sizeof(TrainingRecord) == 36);

}  // namespace tarvok::tools
