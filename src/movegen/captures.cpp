#include "movegen/captures.h"

#include "movegen/legality.h"
#include "movegen/pawn_moves.h"

namespace tarvok {

void generate_captures(int color, MoveList& list) {
  const int opponent = OpponentOf[color];
  for (int slot = 0; slot < 16; ++slot) {
    const int from = PieceList[color][slot];
    if (from < 0) continue;
    const int type = Board[from].type;
    if (type == Pawn) {
      gen_pawn_captures(color, list, from);
      gen_en_passant(color, list, from);
      continue;
    }
    if (type < Mann || type > King) continue;
    for (int target = 1; target < 16; ++target) {
      const int v = PieceList[opponent][target];
      if (v < 0) continue;
      const DirectionEntry& entry = direction(from - v);
      if (!(entry.mask & (1 << type))) continue;
      int s = v + entry.step;
      while (on_board(s) && Board[s].color == NoColor) s += entry.step;
      if (s != from) continue;
      Move move{type, Board[from].slot, from, v, Board[v].type, Board[v].slot, 0, 0};
      add_legal_move(color, move, list);
    }
  }
  sort_moves(list);
}

}  // namespace tarvok
