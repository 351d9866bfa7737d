/*
 * Generates captures by pairing each piece of the mover with the enemy pieces it could reach,
 * instead of walking over empty squares. Cheap geometric tests come first; the King's check state
 * and the pins are worked out when a pair passes them, and add_candidate then decides legality.
 * The result is ordered by the mover's slot and then, for pieces other than Pawns, by the victim's
 * slot, until generate_captures sorts it.
 */
#include "movegen/captures.h"

#include "movegen/legality.h"
#include "movegen/pawn_moves.h"

namespace tarvok {

namespace {

// The check test and the pins cost time; a quiet position has no capture to
// test them for, so they are only looked at once a capture turns up.
struct LazyContext {
  int color;
  bool known;
  GeneratorContext context;

  const GeneratorContext& get() {
    if (!known) {
      context = generator_context(color);
      known = true;
    }
    // This runs even for a context handed in by the caller, which may be in check with its
    // checkers still uncounted. It does nothing once they are counted.
    count_checkers(color, context);
    return context;
  }
};

void captures_of(int color, MoveList& list, LazyContext& lazy) {
  const int opponent = OpponentOf[color];
  // The opponent's pieces other than the King, in slot order.
  int victims[15];
  int victim_count = 0;
  // Slot 0 holds the King, so starting at 1 keeps it from being a victim; a negative entry is an
  // empty slot.
  for (int target = 1; target < 16; ++target)
    if (PieceList[opponent][target] >= 0) victims[victim_count++] = PieceList[opponent][target];
  for (int slot = 0; slot < 16; ++slot) {
    const int from = PieceList[color][slot];
    if (from < 0) continue;
    const int type = Board[from].type;
    if (type == Pawn) {
      const int ahead = from + ForwardStep[color];
      const int e = GameState.ep_square;
      const bool any = (on_board(ahead - 1) && Board[ahead - 1].color == opponent) ||
                       (on_board(ahead + 1) && Board[ahead + 1].color == opponent) ||
                       ((e == from - 1 || e == from + 1) && Board[e].color == opponent);
      // This only asks whether a capture is possible, so that a Pawn with nothing to take costs no
      // check or pin test.
      if (!any) continue;
      const GeneratorContext& context = lazy.get();
      const int pin = pin_step(color, from, context.king);
      gen_pawn_captures(color, list, from, context, pin);
      gen_en_passant(color, list, from, context, pin);
      continue;
    }
    if (type < Mann || type > King) continue;
    int pin = -1;  // not looked for yet
    for (int k = 0; k < victim_count; ++k) {
      const int v = victims[k];
      const DirectionEntry& entry = direction(from - v);
      if (!(entry.mask & (1 << type))) continue;
      // The walk goes from the victim toward the attacker and stops at the first occupied square.
      // If that is not `from`, another piece blocks the line.
      int s = v + entry.step;
      while (on_board(s) && Board[s].color == NoColor) s += entry.step;
      if (s != from) continue;
      const GeneratorContext& context = lazy.get();
      if (pin < 0) pin = type == King ? 0 : pin_step(color, from, context.king);
      Move move{type, Board[from].slot, from, v, Board[v].type, Board[v].slot, 0, 0};
      add_candidate(color, move, list, context, pin);
    }
  }
}

}  // namespace

void generate_captures_unsorted(int color, MoveList& list) {
  LazyContext lazy{color, false, {}};
  captures_of(color, list, lazy);
}

// The context must describe the present position and the King of `color`, since it is used without
// being recomputed.
void generate_captures_unsorted(int color, MoveList& list, const GeneratorContext& context) {
  LazyContext lazy{color, true, context};
  captures_of(color, list, lazy);
}

void generate_captures(int color, MoveList& list) {
  generate_captures_unsorted(color, list);
  sort_moves(list);
}

}  // namespace tarvok
