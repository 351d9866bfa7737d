/*
 * Holds the table, resets it and estimates its fill. Zero-initialised entries have bound 0, which
 * is BoundExact, so they count as used until tt_clear has run.
 */
#include "search/transposition.h"

namespace tarvok {

std::array<TranspositionEntry, TableSize> TranspositionTable{};

void tt_clear() {
  for (TranspositionEntry& entry : TranspositionTable) {
    entry.depth = -100;
    entry.bound = BoundReset;
  }
}

int tt_fill_permille() {
  constexpr int Samples = 1000;
  // 2000000 / 1000 gives entries 0, 2000, 4000 and so on.
  constexpr int Stride = TableSize / Samples;
  int used = 0;
  for (int i = 0; i < Samples; ++i)
    if (TranspositionTable[static_cast<std::size_t>(i) * Stride].bound != BoundReset) ++used;
  return used * 1000 / Samples;
}

}  // namespace tarvok
