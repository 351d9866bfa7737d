/*
 * Takes a move back on the board, the piece lists and the pawn counts, using what the move itself
 * recorded; GameState is left untouched, so the caller restores it from its saved copy.
 */
#include "position/make_move.h"
#include "position/position.h"

namespace tarvok {

void unmake_move(int c, const Move& move) {
  const int o = OpponentOf[c];
  const int t = move.type;
  const int from = move.from;
  const int to = move.to;

  PieceList[c][move.slot] = from;
  Board[from] = Board[to];
  Board[to] = EmptySquare;

  if (move.captured_type > 0) {
    Board[to] = {move.captured_type, move.captured_slot, o};
    PieceList[o][move.captured_slot] = to;
    if (move.captured_type == Pawn) PawnsPerFile[o][to & 7] += 1;
    if (t == Pawn) {
      PawnsPerFile[c][to & 7] -= 1;
      PawnsPerFile[c][from & 7] += 1;
    }
  }

  // A King two files away has castled: from 4 to 6 the rook returns from 5 to 7, from 4 to 2 it
  // returns from 3 to 0.
  if (t == King && (to - from == 2 || from - to == 2)) {
    const int rook_now = from < to ? to - 1 : to + 1;
    const int rook_home = from < to ? to + 1 : to - 2;
    PieceList[c][Board[rook_now].slot] = rook_home;
    Board[rook_home] = Board[rook_now];
    Board[rook_now] = EmptySquare;
    return;
  }

  if (t == Pawn) {
    if (move.special > 0) {
      Board[from].type = Pawn;
      // A capturing promotion lowered this file's count above; raising it again leaves just the
      // pawn returned to its old file.
      PawnsPerFile[c][to & 7] += 1;
    } else if (move.special == -1) {
      // The capture block has put the pawn on `to`; en passant moves it to the square it was taken
      // from.
      const int taken = to - ForwardStep[c];
      Board[taken] = {move.captured_type, move.captured_slot, o};
      Board[to] = EmptySquare;
      PieceList[o][move.captured_slot] = taken;
    }
  }
}

}  // namespace tarvok
