// A table's entry for one position: one byte, the result for the side to move
// and the distance to mate in moves. 0 a draw, 1..127 a win in that many
// moves, 128 + n a loss in n moves (128: mated). Positions that cannot arise
// (the side not to move in check, two pieces on one square) hold any value.
#pragma once

#include <cstdint>

namespace tarvok::strong::tablebase {

enum class Wdl { Loss = -1, Draw = 0, Win = 1 };

struct TableValue {
  Wdl wdl = Wdl::Draw;
  int plies = 0;  // to mate with best play: odd for a win, even for a loss, 0 for a draw
  bool operator==(const TableValue&) const = default;
};

inline constexpr int MaxMateMoves = 127;

inline TableValue entry_value(std::uint8_t entry) {
  if (entry == 0) return {};
  if (entry < 128) return {Wdl::Win, 2 * entry - 1};
  return {Wdl::Loss, 2 * (entry - 128)};
}

// The entry of a result `plies` from mate (odd: the side to move mates, even: it is mated).
inline std::uint8_t mate_entry(int plies) {
  return static_cast<std::uint8_t>(plies % 2 ? (plies + 1) / 2 : 128 + plies / 2);
}

}  // namespace tarvok::strong::tablebase
