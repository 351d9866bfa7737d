// Checks a table without trusting its generator: every position's value is
// derived again from the values of the positions its moves reach (in this
// table and the smaller ones) and compared with the stored one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "strong/tablebase/generator.h"

namespace tarvok::strong::tablebase {

struct VerifyReport {
  std::uint64_t checked = 0;  // positions that can arise
  std::uint64_t wrong = 0;
  std::string first_wrong;  // the first wrong position's FEN, its stored and its derived value
};

// `tables` holds this table and every one its moves reach. Positions from
// `first` on, every `step`-th (for threads that share the work).
VerifyReport verify_table(const Material& material, const TableSet& tables, std::uint64_t first = 0,
                          std::uint64_t step = 1);

}  // namespace tarvok::strong::tablebase
