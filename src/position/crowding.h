// Whether the board holds more promoted pieces than any game can make: a side
// with more pieces beyond its first set than pawns have gone. The searches
// keep their quiescence short there, where exchanges all over a board crowded
// with Queens would never end; no position of a game is affected.
#pragma once

#include <array>

#include "position/position.h"

namespace tarvok {

inline bool has_more_promoted_than_missing_pawns(int side) {
  std::array<int, 7> of_type{};
  for (int square : PieceList[side])
    if (square >= 0) ++of_type[Board[square].type];
  const auto beyond = [&](int type, int first_set) { return of_type[type] > first_set ? of_type[type] - first_set : 0; };
  const int promoted = beyond(Queen, 1) + beyond(Rook, 2) + beyond(Bishop, 2) + beyond(Mann, 2);
  return promoted > 8 - of_type[Pawn];
}

inline bool board_crowded() {
  return has_more_promoted_than_missing_pawns(White) || has_more_promoted_than_missing_pawns(Black);
}

}  // namespace tarvok
