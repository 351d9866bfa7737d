// What a table says about its ending, for the generator's progress and the
// players' table: how many positions it holds, how they end with each side to
// move, and its longest mate with the position that needs it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "strong/tablebase/material.h"

namespace tarvok::strong::tablebase {

struct TableStats {
  std::uint64_t legal = 0;  // entries of positions that can arise
  // [side to move: 0 White, 1 Black][0 the side to move wins, 1 draw, 2 it loses]
  std::array<std::array<std::uint64_t, 3>, 2> results{};
  int longest_plies = -1;  // the longest win (plies, odd), -1 when nothing is won
  std::string longest_fen;

  // The share of the positions with White (the stronger side) to move that White wins.
  double won_percent() const;
  int longest_moves() const { return longest_plies < 0 ? 0 : (longest_plies + 1) / 2; }
  // "won", "drawn" or "mixed": White to move wins at least 90% of the
  // positions, at most 10%, or in between.
  std::string verdict() const;
};

TableStats table_stats(const Material& material, const std::vector<std::uint8_t>& entries);

}  // namespace tarvok::strong::tablebase
