// Move generation on the strong board: pseudo-legal moves by stage, tested for
// legality one at a time with Position::legal (pins and checkers make the test
// cheap), and the legal moves as a whole for the root and perft.
#pragma once

#include <cstdint>

#include "strong/board/move.h"
#include "strong/board/position.h"

namespace tarvok::strong {

enum class Generate {
  Captures,  // captures (en passant and capturing promotions included) and promotions to Queen
  Quiets,    // the rest: quiet moves, castling, quiet promotions to Mann, Bishop, Rook
  All,       // both
};

// Appends the pseudo-legal moves of the kind to `list`. In check only the moves
// that may evade it are generated (King moves, and with one checker captures of
// it and blocks), so few fail the legality test.
void generate(const Position& pos, Generate kind, MoveList& list);

// The legal moves, in generation order.
void generate_legal(const Position& pos, MoveList& list);

// Leaf nodes of the legal move tree to `depth` (0 gives 1).
std::uint64_t perft(Position& pos, int depth);

}  // namespace tarvok::strong
