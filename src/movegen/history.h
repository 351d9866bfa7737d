// The history table: ordering scores that the search raises for good moves and
// that the legality filter copies into every generated move.
#pragma once

#include <array>

namespace tarvok {

// HistoryTable[to64][from64], in the 64-square numbering of square64.
extern std::array<std::array<int, 64>, 64> HistoryTable;

}  // namespace tarvok
