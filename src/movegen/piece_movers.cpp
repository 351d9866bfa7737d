/*
 * Produces the candidate moves of every piece but the Pawn from tables of square offsets. Two
 * templates do the work: one tries each offset once, the other repeats it until something is in
 * the way. Both fill in the capture fields and leave legality to add_candidate, which needs the
 * pin of the moving piece and a context whose checkers are counted. The overloads without a
 * context compute one for each call.
 */
#include "movegen/piece_movers.h"

#include "movegen/legality.h"

namespace tarvok {

namespace {

constexpr std::array<int, 8> MannSteps{16, 17, 1, -17, -16, -15, -1, 15};
constexpr std::array<int, 4> OrthogonalSteps{16, 1, -16, -1};
constexpr std::array<int, 4> DiagonalSteps{15, 17, -17, -15};
// The King moves by the eight knight leaps. None of them is 2 or -2, which lets the legality test
// recognise castling by that difference alone.
constexpr std::array<int, 8> KingLeaps{31, 33, 18, -14, -31, -33, -18, 14};

inline Move start_move(int from) {
  const SquareRecord& mover = Board[from];
  return Move{mover.type, mover.slot, from, 0, 0, -1, 0, 0};
}

template <std::size_t N>
inline void gen_steps(int color, MoveList& list, int from, const std::array<int, N>& offsets,
                      const GeneratorContext& context) {
  Move move = start_move(from);
  // A King cannot be pinned; its destination is tested for attack instead.
  const int pin = move.type == King ? 0 : pin_step(color, from, context.king);
  for (int offset : offsets) {
    const int to = from + offset;
    // Square numbers leave a gap of eight after each rank, so a step of 1 from h4 (55) gives 56,
    // which is off the board, rather than a5.
    if (!on_board(to) || Board[to].color == color) continue;
    move.to = to;
    move.captured_type = Board[to].type;
    move.captured_slot = Board[to].slot;
    add_candidate(color, move, list, context, pin);
  }
}

template <std::size_t N>
inline void gen_slides(int color, MoveList& list, int from, const std::array<int, N>& offsets,
                       const GeneratorContext& context) {
  Move move = start_move(from);
  const int pin = pin_step(color, from, context.king);
  for (int offset : offsets) {
    int to = from + offset;
    // The same Move serves all directions, so a capture recorded at the end of one ray must be
    // cleared before the quiet moves of the next.
    move.captured_type = 0;
    move.captured_slot = -1;
    while (on_board(to) && Board[to].color == NoColor) {
      move.to = to;
      add_candidate(color, move, list, context, pin);
      to += offset;
    }
    // The slide ended at the board's edge or at the first occupied square; an enemy piece there
    // can be taken, while an own piece adds nothing.
    if (on_board(to) && Board[to].color == OpponentOf[color]) {
      move.to = to;
      move.captured_type = Board[to].type;
      move.captured_slot = Board[to].slot;
      add_candidate(color, move, list, context, pin);
    }
  }
}

}  // namespace

void gen_mann_moves(int color, MoveList& list, int from, const GeneratorContext& context) {
  gen_steps(color, list, from, MannSteps, context);
}

void gen_diagonal_moves(int color, MoveList& list, int from, const GeneratorContext& context) {
  gen_slides(color, list, from, DiagonalSteps, context);
}

void gen_orthogonal_moves(int color, MoveList& list, int from, const GeneratorContext& context) {
  gen_slides(color, list, from, OrthogonalSteps, context);
}

namespace {
// Counting the checkers here is required, since leaves_king_attacked would otherwise take an
// uncounted check for one by a single checker on square -1.
GeneratorContext full_context(int color) {
  GeneratorContext context = generator_context(color);
  count_checkers(color, context);
  return context;
}
}  // namespace

void gen_mann_moves(int color, MoveList& list, int from) { gen_mann_moves(color, list, from, full_context(color)); }

void gen_diagonal_moves(int color, MoveList& list, int from) {
  gen_diagonal_moves(color, list, from, full_context(color));
}

void gen_orthogonal_moves(int color, MoveList& list, int from) {
  gen_orthogonal_moves(color, list, from, full_context(color));
}

void gen_king_moves(int color, MoveList& list, int from) { gen_king_moves(color, list, from, full_context(color)); }

void gen_king_moves(int color, MoveList& list, int from, const GeneratorContext& context) {
  gen_steps(color, list, from, KingLeaps, context);
  const int k = PieceList[color][0];
  // Castling needs the right, empty squares between, and no attack on the King's start, crossing
  // and end squares, so it is impossible while in check. The attack scans come last because they
  // cost the most.
  if (GameState.castle_short[color] && Board[k + 1].type == Empty && Board[k + 2].type == Empty &&
      !square_attacked(color, k) && !square_attacked(color, k + 1) && !square_attacked(color, k + 2)) {
    Move move = start_move(from);
    move.to = k + 2;
    add_candidate(color, move, list, context, 0);
  }
  // With the King on e1 (4), squares 3, 2 and 1 must be empty but only 4, 3 and 2 unattacked,
  // because the King never crosses square 1.
  if (GameState.castle_long[color] && Board[k - 1].type == Empty && Board[k - 2].type == Empty &&
      Board[k - 3].type == Empty && !square_attacked(color, k) && !square_attacked(color, k - 1) &&
      !square_attacked(color, k - 2)) {
    Move move = start_move(from);
    move.to = k - 2;
    // The pin argument is 0, yet the move is still tested by making it, as the legality filter
    // does for every castling move.
    add_candidate(color, move, list, context, 0);
  }
}

}  // namespace tarvok
