// The capture generator of the quiescence search.
#pragma once

#include "control/move.h"
#include "movegen/legality.h"

namespace tarvok {

// Appends the legal captures of `color` (never of the opponent's King) and sorts the list.
void generate_captures(int color, MoveList& list);

// The same captures in generation order, before the sort.
void generate_captures_unsorted(int color, MoveList& list);
void generate_captures_unsorted(int color, MoveList& list, const GeneratorContext& context);

}  // namespace tarvok
