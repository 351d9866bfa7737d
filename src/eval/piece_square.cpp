/*
 * Fills the base piece-square values of both colours from a rank weight times a file weight, after
 * zeroing the history scores. prepare_search later changes this base in place, so a new game has
 * to rebuild it here.
 */
#include "eval/piece_square.h"

#include "control/types.h"
#include "movegen/history.h"

namespace tarvok {

PieceSquareTable PieceSquareBase{};

namespace {
// By type (Pawn .. King) and rank counted from the owner's side.
constexpr std::array<std::array<int, 8>, 7> RankWeight{{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 2, 4, 6, 10, 20},
    {0, 1, 3, 3, 5, 7, 5, 2},
    {0, 1, 1, 3, 4, 4, 3, 1},
    {1, 1, 2, 3, 4, 5, 6, 7},
    {0, 0, 1, 1, 2, 2, 3, 4},
    {3, 2, 1, 1, 1, 1, 2, 3},
}};
}  // namespace

void init_piece_square() {
  for (auto& row : HistoryTable) row.fill(0);
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const int square = make_square(f, r);
      for (int t = Pawn; t <= Queen; ++t) {
        const int v = RankWeight[t][r] * FileWeight[f];
        PieceSquareBase[White][t][square] = v;
        // Black gets the square turned by half the board: e4 (52) becomes d5 (67), where a Pawn
        // scores 2 * 5 = 10.
        PieceSquareBase[Black][t][119 - square] = v;
      }
      const int v = RankWeight[King][r] * (5 - FileWeight[f]);
      PieceSquareBase[White][King][square] = v;
      PieceSquareBase[Black][King][119 - square] = v;
    }
}

}  // namespace tarvok
