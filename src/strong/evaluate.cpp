// A plain stand-in evaluation: material and the piece-square tables of a new game.
#include "strong/evaluate.h"

#include <array>

#include "eval/piece_square.h"
#include "position/position.h"

namespace tarvok::strong {

namespace {
// The King is never taken, so it carries no material.
constexpr std::array<int, 7> Material{0, 100, 300, 330, 500, 950, 0};
constexpr int Tempo = 10;

int side_total(int color) {
  int total = 0;
  for (int square : PieceList[color]) {
    if (square < 0) continue;
    const int type = Board[square].type;
    total += Material[type] + PieceSquareBase[color][type][square];
  }
  return total;
}
}  // namespace

int evaluate(int side) { return side_total(side) - side_total(OpponentOf[side]) + Tempo; }

}  // namespace tarvok::strong
