// Perft counts: the start position, and the divides of tests/data/perft_divides.txt,
// which an independent Knightmate engine agrees on (tools/perft_crosscheck.py).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "control/types.h"
#include "movegen/perft.h"
#include "position/consistency.h"
#include "position/position.h"
#include "support/perft_records.h"
#include "support/test_support.h"

namespace {

using namespace tarvok;
namespace support = tarvok::testing;

// Checks the move generator by counting move sequences of a fixed length. The start position is
// compared by totals alone. Fixture records are first checked for being sound in themselves, then
// each becomes one PerftDivide case, which sets up the FEN, runs divide and compares the counts
// below each first move, so a wrong total can be traced to a move. The position is global state,
// so a snapshot taken before the walk shows whether it was put back.
TEST(Perft, StartPositionDepthsOneToFour) {
  support::reset_engine();
  const std::uint64_t expected[] = {18, 324, 6765, 139774};
  for (int depth = 1; depth <= 4; ++depth) EXPECT_EQ(perft(White, depth), expected[depth - 1]) << "depth " << depth;
}

using support::PerftRecord;

const std::vector<PerftRecord>& records() { return support::perft_records(); }

TEST(PerftFixture, FileHoldsWellFormedRecords) {
  // An empty list would leave PerftDivide without a single case and so nothing compared; this
  // assertion turns that into a failure.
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
    // emplace keeps the first entry and returns false for a repeated move, which a plain
    // assignment would hide.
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
  // The loop above finds missing moves and wrong counts; this reverse pass finds moves that only
  // the engine generates.
  for (const auto& [move, count] : ours)
    if (!record.divide.contains(move)) ADD_FAILURE() << move << " is not a legal move (counted " << count << ")";

  EXPECT_TRUE(take_snapshot() == before) << "the perft walk did not restore the position";
  EXPECT_EQ(check_position_consistency(), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PerftDivide, ::testing::ValuesIn(records()), support::perft_record_name);

}  // namespace
