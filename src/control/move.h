// The move record and the move list.
#pragma once

#include <array>

namespace tarvok {

struct Move {
  int type;           // PieceType of the moving piece (a promoting pawn is a Pawn)
  int slot;           // the mover's PieceList slot
  int from;
  int to;
  int captured_type;  // 0 for a quiet move
  int captured_slot;  // -1 for a quiet move
  int special;        // 0 ordinary, 2..5 promotion piece, -1 en passant
  int score;          // ordering score

  bool operator==(const Move&) const = default;
};

inline constexpr int MAX_MOVES = 207;

struct MoveList {
  int last;  // index of the last filled entry, -1 when empty
  std::array<Move, MAX_MOVES> moves;
};

}  // namespace tarvok
