#include "search/transposition.h"

namespace tarvok {

std::array<TranspositionEntry, TableSize> TranspositionTable{};

void tt_clear() {
  for (TranspositionEntry& entry : TranspositionTable) {
    entry.depth = -100;
    entry.bound = 99;
  }
}

}  // namespace tarvok
