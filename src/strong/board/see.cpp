// The static exchange on the bitboards. Both sides take on the move's square
// with their least valuable attacker (the lowest square among equals), sliders
// behind the pieces that have taken part join in, the King takes only when
// nothing is left to take it back, and either side may stop.
// strong/see.h (SeeValue) names the classic Move unqualified: it comes before
// the board's headers, whose Move would take its place.
#include "strong/see.h"

#include <array>

#include "strong/board/position.h"

namespace tarvok::strong {

namespace {

struct ExchangeStart {
  int gain;       // what the move itself wins
  int on_target;  // the type standing on the square after it
};

ExchangeStart exchange_start(const Position& pos, Move m) {
  ExchangeStart start{SeeValue[static_cast<std::size_t>(pos.captured_type(m))], pos.type_on(m.from())};
  if (m.kind() == Move::Promotion) {
    start.gain += SeeValue[static_cast<std::size_t>(m.promotion())] - SeeValue[Pawn];
    start.on_target = m.promotion();
  }
  return start;
}

}  // namespace

int Position::see(Move m) const {
  const int to = m.to();
  const ExchangeStart start = exchange_start(*this, m);
  std::array<int, 40> gain{};
  gain[0] = start.gain;
  int on_target = start.on_target;
  Bitboard occupied = pieces() ^ square_bb(m.from());
  if (m.kind() == Move::EnPassant) occupied ^= square_bb(to + (side_ == White ? -8 : 8));
  const Bitboard diagonal = by_type_[Bishop] | by_type_[Queen];
  const Bitboard straight = by_type_[Rook] | by_type_[Queen];
  Bitboard attackers = attackers_to(to, occupied) & occupied;
  int color = side_ ^ 3;
  int depth = 0;
  for (;;) {
    const Bitboard mine = attackers & by_color_[color];
    if (!mine || depth + 1 >= static_cast<int>(gain.size())) break;
    int type = Pawn;
    while (!(mine & by_type_[type])) ++type;
    // The King may only take last: any remaining defender would make the capture illegal.
    if (type == King && (attackers & by_color_[color ^ 3])) break;
    const int square = lsb(mine & by_type_[type]);
    ++depth;
    gain[static_cast<std::size_t>(depth)] = SeeValue[static_cast<std::size_t>(on_target)] - gain[static_cast<std::size_t>(depth - 1)];
    on_target = type;
    occupied ^= square_bb(square);
    // Sliders behind the piece that took join in.
    attackers |= (bishop_attacks(to, occupied) & diagonal) | (rook_attacks(to, occupied) & straight);
    attackers &= occupied;
    color ^= 3;
  }
  while (depth > 0) {
    // The side that captured at `depth` could have declined.
    const auto d = static_cast<std::size_t>(depth);
    gain[d - 1] = -(-gain[d - 1] > gain[d] ? -gain[d - 1] : gain[d]);
    --depth;
  }
  return gain[0];
}

bool Position::see_ge(Move m, int threshold) const {
  const ExchangeStart start = exchange_start(*this, m);
  // The exchange is worth at most the first capture, and at least that
  // capture less the piece that made it, since its side may stop after the
  // reply.
  if (start.gain < threshold) return false;
  if (start.gain - SeeValue[static_cast<std::size_t>(start.on_target)] >= threshold) return true;
  return see(m) >= threshold;
}

}  // namespace tarvok::strong
