// The direction table and the attack test.
#pragma once

#include <array>

#include "position/position.h"

namespace tarvok {

struct DirectionEntry {
  int mask;  // bit (1 << PieceType) for every type that covers the difference in one move
  int step;  // unit step of the ray, or the whole difference for steppers and leapers
};

// Indexed by 128 + (first square - second square).
extern std::array<DirectionEntry, 256> DirectionTable;

inline const DirectionEntry& direction(int difference) { return DirectionTable[128 + difference]; }

void init_directions();

// 1 when a piece of the opponent of `color` attacks `square`, else 0.
inline int square_attacked(int color, int square) {
  const int opponent = OpponentOf[color];
  const int ahead = square + ForwardStep[color];
  if (on_board(ahead - 1) && Board[ahead - 1].type == Pawn && Board[ahead - 1].color == opponent) return 1;
  if (on_board(ahead + 1) && Board[ahead + 1].type == Pawn && Board[ahead + 1].color == opponent) return 1;
  for (int slot = 0; slot < 16; ++slot) {
    const int a = PieceList[opponent][slot];
    if (a < 0) continue;
    const DirectionEntry& entry = direction(a - square);
    if (entry.mask & (1 << Board[a].type)) {
      int q = square + entry.step;
      while (on_board(q) && Board[q].color == NoColor) q += entry.step;
      if (q == a) return 1;
    }
  }
  return 0;
}

}  // namespace tarvok
