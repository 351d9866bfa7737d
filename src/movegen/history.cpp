/*
 * Defines the shared ordering scores, zero at start, indexed by destination first.
 */
#include "movegen/history.h"

namespace tarvok {

std::array<std::array<int, 64>, 64> HistoryTable{};

}  // namespace tarvok
