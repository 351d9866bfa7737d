// The move the tables choose at the root: of the moves that keep the best
// result, the one that mates soonest, or when the game is lost the one that
// resists longest; and the line that follows when both sides play on by the
// tables.
#pragma once

#include <vector>

#include "strong/board/move.h"
#include "strong/tablebase/tablebases.h"

namespace tarvok::strong::tablebase {

struct RootChoice {
  bool found = false;  // every move's value is in the tables
  TableValue value;    // the root's value by the chosen move
  // The fifty-move rule cannot stop the result: a draw, a loss, or a mate
  // that comes before the move counter reaches a hundred plies.
  bool sure = false;
  std::vector<Move> keeping;  // the moves that keep the root's result (win, draw), best first
  std::vector<Move> line;     // the chosen move and the table's line after it
};

RootChoice choose_root_move(Tablebases& tables, const Position& root);

}  // namespace tarvok::strong::tablebase
