// Pawn captures and en passant, shared by the full generator and the capture generator.
#pragma once

#include "movegen/generate.h"
#include "movegen/legality.h"

namespace tarvok {

// The two diagonal captures (a-file side first), four moves each onto the promotion rank.
inline void gen_pawn_captures(int color, MoveList& list, int from, const GeneratorContext& context, int pin) {
  const int opponent = OpponentOf[color];
  const int ahead = from + ForwardStep[color];
  Move move{Pawn, Board[from].slot, from, 0, 0, -1, 0, 0};
  for (int to : {ahead - 1, ahead + 1}) {
    if (!on_board(to) || Board[to].color != opponent) continue;
    move.to = to;
    move.captured_type = Board[to].type;
    move.captured_slot = Board[to].slot;
    if (rank_of(to) == PromotionRank[color]) {
      for (int piece = Mann; piece <= Queen; ++piece) {
        move.special = piece;
        add_candidate(color, move, list, context, pin);
      }
      move.special = 0;
    } else {
      add_candidate(color, move, list, context, pin);
    }
  }
}

// En passant (always tested by making it): ep_square holds the pawn that has just double-stepped.
inline void gen_en_passant(int color, MoveList& list, int from, const GeneratorContext& context, int pin) {
  const int e = GameState.ep_square;
  const int opponent = OpponentOf[color];
  int to;
  if (e == from - 1 && Board[e].color == opponent) {
    to = from + ForwardStep[color] - 1;
  } else if (e == from + 1 && Board[e].color == opponent) {
    to = from + ForwardStep[color] + 1;
  } else {
    return;
  }
  Move move{Pawn, Board[from].slot, from, to, Board[e].type, Board[e].slot, -1, 0};
  add_candidate(color, move, list, context, pin);
}

}  // namespace tarvok
