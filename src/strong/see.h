// Piece values for move ordering and the static exchange evaluation of a capture.
#pragma once

#include <array>

#include "control/move.h"

namespace tarvok::strong {

// Ordering values by PieceType; the King, never captured, outweighs everything as an attacker.
inline constexpr std::array<int, 7> SeeValue{0, 100, 300, 330, 500, 950, 20000};

// What `side` wins (positive) or loses by the capture `m` when both sides then
// keep recapturing on its square with their least valuable piece, and either
// may stop when going on would lose. The position is not changed.
int static_exchange(int side, const Move& m);

// True when the capture cannot lose material: the victim is worth at least the
// capturing piece, or the exchange comes out even or better.
bool capture_holds(int side, const Move& m);

}  // namespace tarvok::strong
