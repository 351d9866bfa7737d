// The records of tests/data/perft_divides.txt (divides that Fairy-Stockfish
// agrees on), read once, for the perft tests of both boards.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarvok::testing {

struct PerftRecord {
  std::string name;
  std::string fen;
  int depth = 0;
  std::map<std::string, std::uint64_t> divide;
  std::uint64_t nodes = 0;
  std::string error;  // set when the record does not parse
};

void PrintTo(const PerftRecord& record, std::ostream* out);

// Every record of the file, in its order; empty when it cannot be read.
const std::vector<PerftRecord>& perft_records();

// A test name from the record's name and depth.
std::string perft_record_name(const ::testing::TestParamInfo<PerftRecord>& info);

}  // namespace tarvok::testing
