// The preparation before each engine search: history aging, game phase, working table.
#pragma once

#include <array>

namespace tarvok {

// 0 opening, 1 middle game, 2 endgame, 3 mating phase.
extern int game_phase;

// Adjustment added to each colour's Mann, Bishop, Rook and Queen entries of the working table.
extern std::array<std::array<int, 128>, 3> SquareBonus;

inline constexpr std::array<int, 8> EndgameKingRank{1, 2, 3, 4, 4, 3, 2, 1};

void prepare_search();

// King distance: the larger of the file and the rank difference.
inline int king_distance(int a, int b) {
  const int df = (a & 15) - (b & 15);
  const int dr = (a >> 4) - (b >> 4);
  const int adf = df < 0 ? -df : df;
  const int adr = dr < 0 ? -dr : dr;
  return adf > adr ? adf : adr;
}

}  // namespace tarvok
