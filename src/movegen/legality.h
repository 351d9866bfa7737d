// The legality filter that every candidate move passes, and the sort order of move lists.
#pragma once

#include <cstdint>

#include "control/move.h"
#include "movegen/history.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"

namespace tarvok {

// Number of legal moves that did not fit into a full list (they are dropped).
extern thread_local constinit long long DroppedMoves;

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

// What the generators know about the side to move before they build candidates.
struct GeneratorContext {
  int king;       // square of the mover's King
  bool in_check;  // the King is attacked now
  int checkers;   // when in check: 1 for a single checker, 2 for two or more; 0 when not yet counted
  int checker;    // the square of the single checker
};

inline GeneratorContext generator_context(int color) {
  const int king = PieceList[color][0];
  return {king, square_attacked(color, king) != 0, 0, -1};
}

// Counts the pieces that attack `square` (owned by `color`), up to two, and
// gives the square of the first one found.
inline int count_attackers(int color, int square, int& first) {
  const int opponent = OpponentOf[color];
  const int ahead = square + ForwardStep[color];
  int count = 0;
  for (int q : {ahead - 1, ahead + 1}) {
    if (on_board(q) && Board[q].type == Pawn && Board[q].color == opponent) {
      if (count++ == 0) first = q;
    }
  }
  for (int slot = 0; slot < 16 && count < 2; ++slot) {
    const int a = PieceList[opponent][slot];
    if (a < 0) continue;
    const DirectionEntry& entry = direction(a - square);
    if (!(entry.mask & (1 << Board[a].type))) continue;
    int q = square + entry.step;
    while (on_board(q) && Board[q].color == NoColor) q += entry.step;
    if (q == a && count++ == 0) first = a;
  }
  return count;
}

// Completes a context that is in check with its checkers.
inline void count_checkers(int color, GeneratorContext& context) {
  if (context.in_check && context.checkers == 0) {
    context.checkers = count_attackers(color, context.king, context.checker);
  }
}

inline constexpr int SliderBits = (1 << Bishop) | (1 << Rook);

// The step from the King toward the piece on `from` when that piece is the
// only one between the King and an enemy slider that moves along that line
// (the piece is pinned); 0 otherwise.
inline int pin_step(int color, int from, int king) {
  const DirectionEntry& line = direction(from - king);
  if (!(line.mask & SliderBits)) return 0;
  const int step = line.step;
  int s = king + step;
  while (s != from) {
    if (Board[s].color != NoColor) return 0;  // another piece shields the King
    s += step;
  }
  s = from + step;
  while (on_board(s) && Board[s].color == NoColor) s += step;
  if (!on_board(s) || Board[s].color != OpponentOf[color]) return 0;
  const int type = Board[s].type;
  const bool diagonal = step == 15 || step == 17 || step == -15 || step == -17;
  return (type == Queen || type == (diagonal ? Bishop : Rook)) ? step : 0;
}

// True when the move would leave the mover's King attacked. Equivalent to
// making the move and testing the King, but without making it where the
// board makes that unnecessary. Out of check only the King's own moves, en
// passant and a pinned piece leaving its line can expose the King; in check a
// move of another piece must also take the single checker or step between it
// and the King. `pin` is pin_step of the move's origin; a context in
// check must have its checkers counted.
inline bool leaves_king_attacked(int color, const Move& move, const GeneratorContext& context, int pin) {
  if (move.special == -1 || (move.type == King && (move.to - move.from == 2 || move.from - move.to == 2))) {
    const GameStateBlock saved = GameState;
    make_move(color, move);
    const bool attacked = square_attacked(color, PieceList[color][0]) != 0;
    unmake_move(color, move);
    GameState = saved;
    return attacked;
  }
  // A leap never lines up with a ray through its origin, so the King's
  // destination is attacked exactly when it is attacked now.
  if (move.type == King) return square_attacked(color, move.to) != 0;
  const DirectionEntry& target = direction(move.to - context.king);
  if (context.in_check) {
    // A pinned piece can neither take the checker nor block: its line and the
    // check's meet only on the King.
    if (context.checkers >= 2 || pin != 0) return true;
    if (move.to == context.checker) return false;
    const int checker_type = Board[context.checker].type;
    if (checker_type != Bishop && checker_type != Rook && checker_type != Queen) return true;
    const int step = direction(context.checker - context.king).step;
    if (!(target.mask & SliderBits) || target.step != step) return true;
    return (move.to - context.king) / step >= (context.checker - context.king) / step;
  }
  if (pin == 0) return false;
  return !((target.mask & SliderBits) && target.step == pin);  // legal only along the pin line
}

// The generators' form of add_legal_move: the same list, built faster.
inline void add_candidate(int color, Move& move, MoveList& list, const GeneratorContext& context, int pin) {
  if (leaves_king_attacked(color, move, context, pin)) return;
  move.score = HistoryTable[square64(move.to)][square64(move.from)];
  if (list.last + 1 < MAX_MOVES) {
    list.moves[++list.last] = move;
  } else {
    ++DroppedMoves;
  }
}

// The sort key of the move at position `index` of its list: captured type,
// then score, then earlier position first. Keys of one list are distinct, and
// descending key order is the stable order of compare_moves.
inline constexpr int SortIndexBits = 9;
inline constexpr int SortIndexMask = (1 << SortIndexBits) - 1;
static_assert(MAX_MOVES <= SortIndexMask + 1, "every list position fits the sort key");

inline std::uint64_t move_sort_key(const Move& m, int index) {
  return (static_cast<std::uint64_t>(m.captured_type) << (32 + SortIndexBits)) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.score) ^ 0x80000000u) << SortIndexBits) |
         static_cast<std::uint64_t>(SortIndexMask - index);
}

// The list position a sort key was made for.
inline int move_index_of_key(std::uint64_t key) { return SortIndexMask - static_cast<int>(key & SortIndexMask); }

// -1 when a sorts first: higher captured type first, then higher score.
int compare_moves(const Move& a, const Move& b);

// Sorts entries 0..last by compare_moves. Moves with equal keys keep their order.
void sort_moves(MoveList& list);

}  // namespace tarvok
