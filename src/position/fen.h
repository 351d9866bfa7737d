// Setting up a position from a FEN string, and writing one.
#pragma once

#include <string>

#include "control/fen_fields.h"

namespace tarvok {

// The Knightmate start position (K the royal King, M the Mann).
inline constexpr const char* StartFen = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";

struct FenResult {
  bool ok;
  std::string error;  // why the FEN was rejected
  int side_to_move;   // White or Black when ok
};

// Loads the FEN into the global position. K is the King, M (or N) the Mann.
// A rejected FEN leaves the position untouched. Castling rights whose King and
// Rook are not on their home squares are dropped, and so is an en-passant
// square that no double step can have produced. An accepted FEN also puts the
// piece values back to the opening's and counts the material with them; the
// phase and tables that a new game resets besides are left to the caller
// (start_set_up_game).
FenResult load_fen(const std::string& fen);

// The current position as FEN, with `side` to move.
std::string position_to_fen(int side);

}  // namespace tarvok
