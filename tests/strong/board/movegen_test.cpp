// The strong board's generator: the perft divides of tests/data/perft_divides.txt
// (agreed with Fairy-Stockfish), the classic generator's legal moves along
// random games, and how the stages split the moves.
#include "strong/board/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/fen.h"
#include "support/perft_records.h"
#include "support/test_support.h"
#include "random_games.h"

namespace {

using namespace tarvok::strong;
using tarvok::strong::testing::walk_random_games;

using tarvok::testing::PerftRecord;

class StrongPerft : public ::testing::TestWithParam<PerftRecord> {};

// Each root move is played, counted to the remaining depth and taken back, which gives one map
// entry per move. Comparing whole maps shows missing and extra moves as well as wrong counts.
TEST_P(StrongPerft, MatchesTheDivide) {
  const PerftRecord& record = GetParam();
  Position pos;
  ASSERT_EQ(pos.set_fen(record.fen), "");
  // The FEN and key from before the first move are compared again at the end, so an undo_move that
  // fails to restore either one is noticed.
  const std::string fen = pos.fen();
  const std::uint64_t key = pos.key();
  MoveList list;
  generate_legal(pos, list);
  std::map<std::string, std::uint64_t> ours;
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    pos.do_move(m);
    // The root move uses up one ply, so a record of depth 3 needs perft 2 below each move. emplace
    // reports false when the text is already in the map, which exposes a duplicate that the map
    // would otherwise hide.
    EXPECT_TRUE(ours.emplace(move_text(m), perft(pos, record.depth - 1)).second) << "generated twice: " << move_text(m);
    pos.undo_move(m);
  }
  EXPECT_EQ(ours, record.divide);
  EXPECT_EQ(pos.fen(), fen);
  EXPECT_EQ(pos.key(), key);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StrongPerft, ::testing::ValuesIn(tarvok::testing::perft_records()),
                         tarvok::testing::perft_record_name);

// An empty fixture would leave the parameterised test with nothing to run, so the number of
// records is checked separately.
TEST(StrongPerft, FixtureIsThere) { EXPECT_GE(tarvok::testing::perft_records().size(), 20u); }

// Sorting makes lists comparable whatever order the moves were generated in. Duplicates are kept,
// so a move generated twice still makes two lists differ.
std::vector<std::string> texts(const MoveList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size; ++i) out.push_back(move_text(list.moves[static_cast<std::size_t>(i)].move));
  std::sort(out.begin(), out.end());
  return out;
}

// The two boards have different Move types, so positions are passed over as FEN and moves are
// compared as text.
TEST(StrongMovegen, LegalMovesEqualTheClassicGenerators) {
  tarvok::testing::reset_engine();
  int positions = 0;
  walk_random_games(150, 100, 3, [&](const Position& pos, const std::vector<Move>&) {
    ++positions;
    const tarvok::FenResult classic = tarvok::load_fen(pos.fen());
    ASSERT_TRUE(classic.ok) << pos.fen() << ": " << classic.error;
    tarvok::MoveList theirs;
    // The classic list holds the index of its last move, with -1 for empty, while the strong list
    // holds a size. That is why the two loops end differently.
    theirs.last = -1;
    tarvok::generate_moves(classic.side_to_move, theirs);
    std::vector<std::string> expected;
    for (int i = 0; i <= theirs.last; ++i) expected.push_back(tarvok::move_text(theirs.moves[static_cast<std::size_t>(i)]));
    std::sort(expected.begin(), expected.end());
    MoveList ours;
    generate_legal(pos, ours);
    ASSERT_EQ(texts(ours), expected) << pos.fen();
  });
  // A failed ASSERT in the lambda leaves only that one call. This bound makes sure that the walk
  // really visited enough positions for the comparison to mean something.
  EXPECT_GT(positions, 8000);
}

TEST(StrongMovegen, StagesSplitTheMoves) {
  walk_random_games(60, 80, 8, [&](const Position& pos, const std::vector<Move>&) {
    MoveList captures, quiets, all;
    generate(pos, Generate::Captures, captures);
    generate(pos, Generate::Quiets, quiets);
    generate(pos, Generate::All, all);
    // The two stages are joined and sorted before the comparison with All. A move missing from
    // both stages, or present in both, makes the lists unequal.
    std::vector<std::string> both = texts(captures);
    const std::vector<std::string> q = texts(quiets);
    both.insert(both.end(), q.begin(), q.end());
    std::sort(both.begin(), both.end());
    ASSERT_EQ(both, texts(all)) << pos.fen();
    for (int i = 0; i < captures.size; ++i)
      EXPECT_TRUE(pos.is_tactical(captures.moves[static_cast<std::size_t>(i)].move)) << pos.fen();
    for (int i = 0; i < quiets.size; ++i) {
      const Move m = quiets.moves[static_cast<std::size_t>(i)].move;
      EXPECT_FALSE(pos.is_tactical(m)) << pos.fen() << " " << move_text(m);
    }
    // Out of check every pseudo-legal move is generated: the legality test
    // removes only moves that expose the King.
    MoveList legal;
    generate_legal(pos, legal);
    for (int i = 0; i < legal.size; ++i) {
      const Move m = legal.moves[static_cast<std::size_t>(i)].move;
      // Writing a legal move as text and parsing it in the same position must give back the
      // identical move, including its type and promotion piece.
      EXPECT_EQ(parse_move(pos, move_text(m)), m) << pos.fen();
    }
  });
}

TEST(StrongMovegen, ParseMove) {
  Position pos;
  // White's pawn on b7 (49) can promote by pushing to b8 (57) or by capturing the Rook on a8 (56).
  ASSERT_EQ(pos.set_fen("r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R w - - 0 1"), "");
  EXPECT_EQ(parse_move(pos, "b7b8m"), Move(49, 57, Move::Promotion, tarvok::Mann));
  // The letters m and n are both accepted for a promotion to a Mann.
  EXPECT_EQ(parse_move(pos, "b7b8n"), Move(49, 57, Move::Promotion, tarvok::Mann));
  EXPECT_EQ(parse_move(pos, "b7a8q"), Move(49, 56, Move::Promotion, tarvok::Queen));
  // A promotion without its piece letter matches no move, and neither does a move from an empty
  // square such as e2.
  EXPECT_EQ(parse_move(pos, "b7b8"), NoMove);
  EXPECT_EQ(parse_move(pos, "e2e4"), NoMove);
  ASSERT_EQ(pos.set_fen("r3k2r/pppm1ppp/8/8/8/8/PPPM1PPP/R3K2R w KQkq - 0 1"), "");
  // Castling is written as the King's own move of two files, e1 (4) to g1 (6) or c1 (2), and comes
  // back with the Castling type.
  EXPECT_EQ(parse_move(pos, "e1g1"), Move(4, 6, Move::Castling));
  EXPECT_EQ(parse_move(pos, "e1c1"), Move(4, 2, Move::Castling));
  EXPECT_EQ(move_text(NoMove), "0000");
}

}  // namespace
