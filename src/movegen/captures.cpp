#include "movegen/captures.h"

#include "movegen/legality.h"
#include "movegen/pawn_moves.h"

namespace tarvok {

void generate_captures_unsorted(int color, MoveList& list) {
  generate_captures_unsorted(color, list, generator_context(color));
}

void generate_captures_unsorted(int color, MoveList& list, const GeneratorContext& context) {
  const int opponent = OpponentOf[color];
  // The opponent's pieces other than the King, in slot order.
  int victims[15];
  int victim_count = 0;
  for (int target = 1; target < 16; ++target)
    if (PieceList[opponent][target] >= 0) victims[victim_count++] = PieceList[opponent][target];
  for (int slot = 0; slot < 16; ++slot) {
    const int from = PieceList[color][slot];
    if (from < 0) continue;
    const int type = Board[from].type;
    if (type == Pawn) {
      gen_pawn_captures(color, list, from, context);
      gen_en_passant(color, list, from, context);
      continue;
    }
    if (type < Mann || type > King) continue;
    for (int k = 0; k < victim_count; ++k) {
      const int v = victims[k];
      const DirectionEntry& entry = direction(from - v);
      if (!(entry.mask & (1 << type))) continue;
      int s = v + entry.step;
      while (on_board(s) && Board[s].color == NoColor) s += entry.step;
      if (s != from) continue;
      Move move{type, Board[from].slot, from, v, Board[v].type, Board[v].slot, 0, 0};
      add_candidate(color, move, list, context);
    }
  }
}

void generate_captures(int color, MoveList& list) {
  generate_captures_unsorted(color, list);
  sort_moves(list);
}

}  // namespace tarvok
