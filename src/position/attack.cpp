/*
 * Builds the table from which square_attacked, and through it load_fen, reads who covers a square
 * difference, so init_directions must run before either.
 */
#include "position/attack.h"

namespace tarvok {

std::array<DirectionEntry, 256> DirectionTable{};

void init_directions() {
  DirectionTable.fill({0, 0});
  for (int d : {16, 17, 1, -17, -16, -15, -1, 15}) {
    DirectionTable[128 + d].mask += 4;
    DirectionTable[128 + d].step = d;
  }
  for (int d : {31, 33, 18, -14, -31, -33, -18, 14}) {
    DirectionTable[128 + d].mask += 64;
    DirectionTable[128 + d].step = d;
  }
  for (int d : {15, 17, -17, -15})
    for (int k = 1; k <= 7; ++k) {
      // Masks add up: difference 17 gets 4 for the Mann and 40 for Bishop and Queen, 44 in all.
      DirectionTable[128 + k * d].mask += 40;
      DirectionTable[128 + k * d].step = d;
    }
  for (int d : {16, 1, -16, -1})
    for (int k = 1; k <= 7; ++k) {
      DirectionTable[128 + k * d].mask += 48;
      DirectionTable[128 + k * d].step = d;
    }
}

}  // namespace tarvok
