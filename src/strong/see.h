// Piece values for move ordering and the static exchange (Position::see_ge).
#pragma once

#include <array>

namespace tarvok::strong {

// By PieceType; the King, never captured, outweighs everything as an attacker.
inline constexpr std::array<int, 7> SeeValue{0, 100, 300, 330, 500, 950, 20000};

}  // namespace tarvok::strong
