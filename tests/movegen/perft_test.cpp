// Perft counts: the start position, and the divides of tests/data/perft_divides.txt,
// which an independent Knightmate engine agrees on (tools/perft_crosscheck.py).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "control/types.h"
#include "movegen/perft.h"
#include "position/consistency.h"
#include "position/position.h"
#include "support/test_support.h"

namespace {

using namespace tarvok;
namespace support = tarvok::testing;

TEST(Perft, StartPositionDepthsOneToFour) {
  support::reset_engine();
  const std::uint64_t expected[] = {18, 324, 6765, 139774};
  for (int depth = 1; depth <= 4; ++depth) EXPECT_EQ(perft(White, depth), expected[depth - 1]) << "depth " << depth;
}

struct PerftRecord {
  std::string name;
  std::string fen;
  int depth = 0;
  std::map<std::string, std::uint64_t> divide;
  std::uint64_t nodes = 0;
  std::string error;  // set when the record does not parse
};

void PrintTo(const PerftRecord& record, std::ostream* out) { *out << record.name << " (" << record.fen << ")"; }

std::vector<PerftRecord> load_records() {
  std::vector<PerftRecord> records;
  std::ifstream in(std::string(TARVOK_TEST_DATA) + "/perft_divides.txt");
  if (!in) return records;
  std::string line, name;
  PerftRecord current;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      name = line.size() > 2 ? line.substr(2) : "";
      continue;
    }
    const auto colon = line.find(": ");
    if (colon == std::string::npos) {
      current.error = "line without ': ': " + line;
      continue;
    }
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (key == "fen") {
      current = PerftRecord{};
      current.name = name;
      current.fen = value;
    } else if (key == "depth") {
      current.depth = std::stoi(value);
    } else if (key == "nodes") {
      current.nodes = std::stoull(value);
      records.push_back(current);
      current = PerftRecord{};
    } else if (!current.divide.emplace(key, std::stoull(value)).second) {
      current.error = "move listed twice: " + key;
    }
  }
  return records;
}

const std::vector<PerftRecord>& records() {
  static const std::vector<PerftRecord> loaded = load_records();
  return loaded;
}

TEST(PerftFixture, FileHoldsWellFormedRecords) {
  ASSERT_FALSE(records().empty()) << "cannot read " << TARVOK_TEST_DATA << "/perft_divides.txt";
  for (const PerftRecord& record : records()) {
    EXPECT_TRUE(record.error.empty()) << record.name << ": " << record.error;
    EXPECT_GE(record.depth, 1) << record.name;
    std::uint64_t sum = 0;
    for (const auto& [move, count] : record.divide) sum += count;
    EXPECT_EQ(sum, record.nodes) << record.name << ": the divide does not add up to the total";
  }
}

class PerftDivide : public ::testing::TestWithParam<PerftRecord> {};

TEST_P(PerftDivide, MatchesMoveByMove) {
  const PerftRecord& record = GetParam();
  const int side = support::setup(record.fen);
  const PositionSnapshot before = take_snapshot();

  std::map<std::string, std::uint64_t> ours;
  for (const DivideEntry& entry : divide(side, record.depth)) {
    EXPECT_TRUE(ours.emplace(entry.move, entry.nodes).second) << "generated twice: " << entry.move;
  }
  for (const auto& [move, count] : record.divide) {
    const auto found = ours.find(move);
    if (found == ours.end()) {
      ADD_FAILURE() << move << " is missing (expected " << count << ")";
    } else {
      EXPECT_EQ(found->second, count) << "below " << move;
    }
  }
  for (const auto& [move, count] : ours)
    if (!record.divide.contains(move)) ADD_FAILURE() << move << " is not a legal move (counted " << count << ")";

  EXPECT_TRUE(take_snapshot() == before) << "the perft walk did not restore the position";
  EXPECT_EQ(check_position_consistency(), "");
}

std::string record_name(const ::testing::TestParamInfo<PerftRecord>& info) {
  std::string name = info.param.name.empty() ? "record" : info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_depth" + std::to_string(info.param.depth);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PerftDivide, ::testing::ValuesIn(records()), record_name);

}  // namespace
