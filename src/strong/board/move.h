// The strong board's move: sixteen bits, from and to square, a kind, and the
// promotion piece.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "control/types.h"

namespace tarvok::strong {

// Bits 0-5 from, 6-11 to, 12-13 the promotion piece (Mann, Bishop, Rook, Queen),
// 14-15 the kind. Castling is written as the King's two-square move.
class Move {
 public:
  enum Kind : std::uint16_t { Normal = 0, Promotion = 1, EnPassant = 2, Castling = 3 };

  constexpr Move() = default;
  constexpr explicit Move(std::uint16_t raw) : raw_(raw) {}
  constexpr Move(int from, int to, Kind kind = Normal, int promotion = Mann)
      : raw_(static_cast<std::uint16_t>(from | (to << 6) | ((promotion - Mann) << 12) | (kind << 14))) {}

  constexpr int from() const { return raw_ & 63; }
  constexpr int to() const { return (raw_ >> 6) & 63; }
  constexpr Kind kind() const { return static_cast<Kind>(raw_ >> 14); }
  // The piece a promotion makes (Mann .. Queen); meaningful only for promotions.
  constexpr int promotion() const { return ((raw_ >> 12) & 3) + Mann; }
  constexpr std::uint16_t raw() const { return raw_; }
  constexpr bool is_none() const { return raw_ == 0; }
  constexpr explicit operator bool() const { return raw_ != 0; }
  constexpr bool operator==(const Move&) const = default;

 private:
  std::uint16_t raw_ = 0;
};

inline constexpr Move NoMove{};

// "e2e4", "e7e8q", castling "e1g1"; a Mann promotion is written "m". "0000" for none.
std::string move_text(Move m);

// A generated move and its ordering score.
struct ScoredMove {
  Move move;
  int score;
};

// Room for every move of any position the FEN reader accepts (sixteen pieces a
// side, fifteen Queens at most: 15 * 27 + the King's 8 leaps and 2 castlings).
inline constexpr int MaxMoves = 420;

struct MoveList {
  // The entries are written before they are read, so none is initialised: a
  // list is made at every node of the search.
  MoveList() {}
  union {
    std::array<ScoredMove, MaxMoves> moves;
  };
  int size = 0;
  void add(Move m) { moves[static_cast<std::size_t>(size++)] = {m, 0}; }
  bool contains(Move m) const {
    for (int i = 0; i < size; ++i)
      if (moves[static_cast<std::size_t>(i)].move == m) return true;
    return false;
  }
};

}  // namespace tarvok::strong
