// The legality filter that every candidate move passes, and the sort order of move lists.
#pragma once

#include "eval/piece_square.h"
#include "movegen/move.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"

namespace tarvok {

// Number of legal moves that did not fit into a full list (they are dropped).
extern long long DroppedMoves;

// Appends the move, scored from the HistoryTable, when it does not leave the
// mover's King attacked. The position is unchanged on return.
inline void add_legal_move(int color, Move& move, MoveList& list) {
  const GameStateBlock saved = GameState;
  make_move(color, move);
  const bool legal = square_attacked(color, PieceList[color][0]) == 0;
  if (legal) {
    move.score = HistoryTable[square64(move.to)][square64(move.from)];
    if (list.last + 1 < MAX_MOVES) {
      list.moves[++list.last] = move;
    } else {
      ++DroppedMoves;
    }
  }
  unmake_move(color, move);
  GameState = saved;
}

// -1 when a sorts first: higher captured type first, then higher score.
int compare_moves(const Move& a, const Move& b);

// Sorts entries 0..last by compare_moves. Moves with equal keys keep their order.
void sort_moves(MoveList& list);

}  // namespace tarvok
