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

// The same move by its squares and promotion, whatever the other fields
// (records from another branch of a search, or from the interface).
inline bool same_squares(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.special == b.special;
}

// Room for every legal move of any position the FEN reader accepts: at most
// sixteen pieces a side, and no piece has more moves than a Queen's 27 (a
// pawn has at most 12, a Mann 8), so fifteen Queens and the King's eight
// leaps give 15 * 27 + 8 = 413. (Castling adds at most two King moves, but
// only with a Rook in its corner, where it has at most 14 moves.) The
// generators still never write past it.
inline constexpr int MAX_MOVES = 413;

struct MoveList {
  int last;  // index of the last filled entry, -1 when empty
  std::array<Move, MAX_MOVES> moves;
};

}  // namespace tarvok
