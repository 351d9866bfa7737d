// Candidate moves of the Mann, the sliders and the leaping King (with castling).
#pragma once

#include "control/move.h"
#include "movegen/legality.h"

namespace tarvok {

void gen_mann_moves(int color, MoveList& list, int from);
void gen_diagonal_moves(int color, MoveList& list, int from);
void gen_orthogonal_moves(int color, MoveList& list, int from);
void gen_king_moves(int color, MoveList& list, int from);

// The same movers for a generator that has already looked at its King.
void gen_mann_moves(int color, MoveList& list, int from, const GeneratorContext& context);
void gen_diagonal_moves(int color, MoveList& list, int from, const GeneratorContext& context);
void gen_orthogonal_moves(int color, MoveList& list, int from, const GeneratorContext& context);
void gen_king_moves(int color, MoveList& list, int from, const GeneratorContext& context);

}  // namespace tarvok
