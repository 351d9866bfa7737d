// The static exchange counted on the classic board, square by square through
// the piece lists: the reference that the strong board's bitboard exchange is
// checked against.
#pragma once

#include "control/move.h"

namespace tarvok::testing {

// What `side` wins (positive) or loses by the capture `m` of the global
// position when both sides keep recapturing on its square with their least
// valuable piece, the King only last, and either may stop.
int classic_static_exchange(int side, const Move& m);

}  // namespace tarvok::testing
