// Candidate moves of the Mann, the sliders and the leaping King (with castling).
#pragma once

#include "movegen/move.h"

namespace tarvok {

void gen_mann_moves(int color, MoveList& list, int from);
void gen_diagonal_moves(int color, MoveList& list, int from);
void gen_orthogonal_moves(int color, MoveList& list, int from);
void gen_king_moves(int color, MoveList& list, int from);

}  // namespace tarvok
