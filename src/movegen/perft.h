// Counting the leaves of the legal move tree, for checking the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/move.h"

namespace tarvok {

std::uint64_t perft(int color, int depth);

struct DivideEntry {
  std::string move;  // coordinate text, with a lowercase promotion letter (e7e8q, e7e8m)
  std::uint64_t nodes;
};

// The count below every root move, in generator order.
std::vector<DivideEntry> divide(int color, int depth);

// Coordinate text of a move with a lowercase promotion letter.
std::string move_text(const Move& move);

}  // namespace tarvok

namespace tarvok {

// Writes "move: count" for every root move, then "Nodes: total"; returns the total.
std::uint64_t print_divide(int color, int depth);

}  // namespace tarvok
