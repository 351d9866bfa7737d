// The move generator: all legal moves of one side, sorted for the search.
#pragma once

#include "control/move.h"
#include "movegen/legality.h"

namespace tarvok {

// Appends the legal moves of `color` to `list` (emptied by the caller) and sorts the list.
void generate_moves(int color, MoveList& list);

// The same moves in generation order, before the sort.
void generate_moves_unsorted(int color, MoveList& list);
void generate_moves_unsorted(int color, MoveList& list, const GeneratorContext& context);

// The pawn tables by colour.
inline constexpr std::array<int, 3> PromotionRank{0, 7, 0};
inline constexpr std::array<int, 3> DoubleStepRank{0, 1, 6};

}  // namespace tarvok
