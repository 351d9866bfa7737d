/*
 * Readies the evaluation tables for one search from the current position. The game phase comes
 * first, because a phase change edits the base table itself and that edit lasts into later
 * searches. The base is then copied, and per-square bonuses built from scratch are added to the
 * copy, which the next call overwrites.
 */
#include "eval/prepare.h"

#include "control/settings.h"
#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "movegen/history.h"
#include "position/position.h"

namespace tarvok {

int game_phase = 0;
std::array<std::array<int, 128>, 3> SquareBonus{};

namespace {
constexpr std::array<int, 7> ControlWeight{0, 0, 5, 5, 2, 1, 0};

// Each legal move of `mover` lowers its target square for the opponent by the weight of the moving
// piece, so a Bishop and a Rook reaching the same square take off 5 + 2 = 7.
void subtract_control(int mover) {
  MoveList list;
  list.last = -1;
  generate_moves(mover, list);
  for (int i = 0; i <= list.last; ++i)
    SquareBonus[OpponentOf[mover]][list.moves[i].to] -= ControlWeight[list.moves[i].type];
}
}  // namespace

void prepare_search() {
  for (auto& row : HistoryTable)
    for (int& entry : row) entry >>= 4;

  // The phase test lets the doubling happen once; repeated at every search it would compound in
  // the base table.
  if (GameState.ply > 20 && game_phase == 0) {
    for (int color : {White, Black})
      for (int square = 0; square < BoardSize; ++square)
        if (on_board(square)) PieceSquareBase[color][Queen][square] *= 2;
    game_phase = 1;
  }

  if (GameState.material[White] < 1500 && GameState.material[Black] < 1500 && game_phase < 2) {
    for (int r = 0; r < 8; ++r)
      for (int f = 0; f < 8; ++f) {
        const int v = EndgameKingRank[r] * FileWeight[f];
        PieceSquareBase[White][King][make_square(f, r)] = v;
        PieceSquareBase[Black][King][119 - make_square(f, r)] = v;
      }
    PieceValue = EndgamePieceValue;
    game_phase = 2;
  }

  if (GameState.material[computer_side] >= 500 && GameState.material[OpponentOf[computer_side]] < 300)
    game_phase = 3;

  PieceSquare = PieceSquareBase;

  if (game_phase == 0) {
    for (int square : {1, 6}) PieceSquare[White][Mann][square] -= 5;
    for (int square : {113, 118}) PieceSquare[Black][Mann][square] -= 5;
    for (int square : {2, 5}) PieceSquare[White][Bishop][square] -= 5;
    for (int square : {114, 117}) PieceSquare[Black][Bishop][square] -= 5;
  }

  for (int color : {White, Black}) {
    const int enemy_king = PieceList[OpponentOf[color]][0];
    for (int q = 0; q < BoardSize; ++q) {
      // On the board the distance is at most 7, so the bonus runs from 8 down to 1.
      const int bonus = 8 - king_distance(q, enemy_king);
      SquareBonus[color][q] = bonus > 0 ? bonus : 0;
    }
  }

  for (int q = 0; q < BoardSize; ++q) {
    if (!on_board(q) || Board[q].type != Pawn) continue;
    const int c = Board[q].color;
    const int o = OpponentOf[c];
    // A White Pawn on e4 (52) costs Black 10 on d5 (67) and f5 (69). Pawns are handled here
    // because ControlWeight gives their moves 0.
    for (int d : {-1, 1})
      if (on_board(q + d)) SquareBonus[o][q + ForwardStep[c] + d] -= 10;
  }

  subtract_control(White);
  subtract_control(Black);

  for (int q = 0; q < BoardSize; ++q) {
    if (!on_board(q)) continue;
    for (int t = Mann; t <= Queen; ++t) {
      PieceSquare[White][t][q] += SquareBonus[White][q];
      PieceSquare[Black][t][q] += SquareBonus[Black][q];
    }
  }
}

}  // namespace tarvok
