/*
 * Builds the full legal move list of one side by going through its piece slots and handing each
 * piece to the generator for its type. All of them share one context holding the King's square and
 * check state, and pass their candidates through add_candidate, so illegal moves never enter the
 * list. Moves are appended, which means the caller must set list.last to -1 for a fresh list.
 */
#include "movegen/generate.h"

#include "movegen/legality.h"
#include "movegen/pawn_moves.h"
#include "movegen/piece_movers.h"

namespace tarvok {

namespace {

void gen_pawn_moves(int color, MoveList& list, int from, const GeneratorContext& context) {
  const int d = ForwardStep[color];
  const int t = from + d;
  const int pin = pin_step(color, from, context.king);
  // No board test is needed for `t`: a Pawn promotes on reaching the last rank, so there is a rank
  // ahead of it.
  if (Board[t].color == NoColor) {
    Move move{Pawn, Board[from].slot, from, t, 0, -1, 0, 0};
    if (rank_of(t) == PromotionRank[color]) {
      for (int piece = Mann; piece <= Queen; ++piece) {
        move.special = piece;
        add_candidate(color, move, list, context, pin);
      }
    } else {
      add_candidate(color, move, list, context, pin);
      // Being nested under the single step, the double step needs both squares empty: from e2 (20)
      // first 36, then 52.
      if (rank_of(from) == DoubleStepRank[color] && Board[t + d].color == NoColor) {
        move.to = t + d;
        add_candidate(color, move, list, context, pin);
      }
    }
  }
  gen_pawn_captures(color, list, from, context, pin);
  gen_en_passant(color, list, from, context, pin);
}

}  // namespace

void generate_moves_unsorted(int color, MoveList& list) { generate_moves_unsorted(color, list, generator_context(color)); }

void generate_moves_unsorted(int color, MoveList& list, const GeneratorContext& known) {
  GeneratorContext context = known;
  // The count must precede the candidates, because in check the legality test relies on the number
  // and square of the checkers.
  count_checkers(color, context);
  for (int slot = 0; slot < 16; ++slot) {
    const int from = PieceList[color][slot];
    if (from < 0) continue;
    switch (Board[from].type) {
      case Pawn: gen_pawn_moves(color, list, from, context); break;
      case Mann: gen_mann_moves(color, list, from, context); break;
      case Bishop: gen_diagonal_moves(color, list, from, context); break;
      case Rook: gen_orthogonal_moves(color, list, from, context); break;
      case Queen:
        gen_diagonal_moves(color, list, from, context);
        gen_orthogonal_moves(color, list, from, context);
        break;
      case King: gen_king_moves(color, list, from, context); break;
      default: break;
    }
  }
}

void generate_moves(int color, MoveList& list) {
  generate_moves_unsorted(color, list);
  sort_moves(list);
}

}  // namespace tarvok
