/*
 * Compares the position's redundant records in both directions, board to lists and then lists to
 * board, and returns at the first disagreement. The second pass finds stale PieceList entries that
 * no square points back to. Of the two hash keys only the range is tested, and the material and
 * positional sums are not looked at.
 */
#include "position/consistency.h"

#include "position/position.h"

namespace tarvok {

std::string check_position_consistency() {
  for (int square = 0; square < BoardSize; ++square) {
    const SquareRecord& r = Board[square];
    if (!on_board(square)) {
      if (!(r == SquareRecord{0, -1, 0})) return "off-board square " + std::to_string(square) + " is not empty";
      continue;
    }
    if (r.type == Empty) {
      if (r.color != 0 || r.slot != -1) return "empty square " + std::to_string(square) + " has a colour or slot";
      continue;
    }
    if (r.type < Pawn || r.type > King || (r.color != White && r.color != Black) || r.slot < 0 || r.slot > 15)
      return "square " + std::to_string(square) + " holds an invalid record";
    if (PieceList[r.color][r.slot] != square)
      return "square " + std::to_string(square) + " is not in its PieceList slot";
  }
  for (int color : {White, Black}) {
    for (int slot = 0; slot < 16; ++slot) {
      const int square = PieceList[color][slot];
      if (square == -1) continue;
      // The range is tested before Board is read, so a corrupt entry is reported and not used as
      // an index.
      if (square < 0 || square >= BoardSize || !on_board(square))
        return "PieceList slot " + std::to_string(slot) + " holds an invalid square";
      const SquareRecord& r = Board[square];
      // Also catches two slots that name one square, since the square's record can match only one
      // of them.
      if (r.color != color || r.slot != slot) return "PieceList slot " + std::to_string(slot) + " disagrees with the board";
    }
    const int king = PieceList[color][0];
    if (king < 0 || Board[king].type != King) return "slot 0 does not hold the King";
    for (int file = 0; file < 8; ++file) {
      int pawns = 0;
      for (int rank = 0; rank < 8; ++rank) {
        const SquareRecord& r = Board[make_square(file, rank)];
        if (r.type == Pawn && r.color == color) ++pawns;
      }
      if (PawnsPerFile[color][file] != pawns) return "PawnsPerFile disagrees on file " + std::to_string(file);
    }
  }
  // Row 0 belongs to neither side; a count here means a pawn was booked under colour 0.
  for (auto pawns : PawnsPerFile[0])
    if (pawns != 0) return "PawnsPerFile row 0 is not empty";
  if (GameState.HashA < 0 || GameState.HashA >= HashModulus) return "HashA out of range";
  if (GameState.HashB < 0 || GameState.HashB >= HashModulus) return "HashB out of range";
  return {};
}

}  // namespace tarvok
