// The FEN loader and writer, and the consistency check of the position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/evaluate.h"
#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/consistency.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::reset_engine;

int sq(const char* name) { return (name[1] - '1') * 16 + (name[0] - 'a'); }

using testing::play;

// No en-passant square is 0 after a load and -1 after a move; both mean none.
// PieceList row 0 belongs to no colour and is never read (new_game leaves it
// alone, the loader fills it with -1).
PositionSnapshot normalized() {
  PositionSnapshot s = take_snapshot();
  if (s.state.ep_square == -1) s.state.ep_square = 0;
  s.piece_list[0].fill(-1);
  return s;
}

TEST(LoadFen, StartFenGivesTheNewGameRecords) {
  reset_engine();
  const PositionSnapshot fresh = normalized();
  for (const char* fen : {StartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}) {
    play(White, "e2e4");
    play(Black, "e7e5");
    play(White, "e1f3");
    const FenResult result = load_fen(fen);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.side_to_move, White);
    EXPECT_TRUE(normalized() == fresh) << fen;
    EXPECT_EQ(GameState.material[White], 3900);
    EXPECT_EQ(Board[sq("b1")].type, Mann);  // N is read as the Mann
    EXPECT_EQ(Board[sq("g8")].type, Mann);
    EXPECT_EQ(check_position_consistency(), "");
  }
}

// Written by hand after each move of a short game; loading the FEN gives the
// records that playing the moves gave, and writing the position gives the FEN back.
TEST(LoadFen, AgreesWithPlayedMoves) {
  struct Step {
    const char* move;
    const char* fen;
  };
  const Step game[] = {
      {"e2e4", "rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 1"},
      {"d7d5", "rmbqkbmr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RMBQKBMR w KQkq d6 0 2"},
      {"e1f3", "rmbqkbmr/ppp1pppp/8/3p4/4P3/5K2/PPPP1PPP/RMBQ1BMR b kq - 1 2"},
      {"e8d6", "rmbq1bmr/ppp1pppp/3k4/3p4/4P3/5K2/PPPP1PPP/RMBQ1BMR w - - 2 3"},
      {"d2d4", "rmbq1bmr/ppp1pppp/3k4/3p4/3PP3/5K2/PPP2PPP/RMBQ1BMR b - d3 0 3"},
  };
  reset_engine();
  int side = White;
  for (const Step& step : game) {
    play(side, step.move);
    side = OpponentOf[side];
    const PositionSnapshot played = normalized();
    EXPECT_EQ(position_to_fen(side), step.fen);
    const FenResult result = load_fen(step.fen);
    ASSERT_TRUE(result.ok) << step.fen << ": " << result.error;
    EXPECT_EQ(result.side_to_move, side);
    EXPECT_TRUE(normalized() == played) << step.fen;
  }
}

struct EnPassantCase {
  const char* fen;
  int ep_square;
};

class LoadFenEnPassant : public ::testing::TestWithParam<EnPassantCase> {};

// The FEN names the square behind the pawn; the engine keeps the pawn's own square.
TEST_P(LoadFenEnPassant, StoresThePawnSquare) {
  reset_engine();
  const FenResult result = load_fen(GetParam().fen);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(GameState.ep_square, GetParam().ep_square) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(
    Squares, LoadFenEnPassant,
    ::testing::Values(EnPassantCase{"rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 1", 52},
                      EnPassantCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 67},
                      EnPassantCase{"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", 48},
                      EnPassantCase{"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", 71},
                      // squares no double step can have produced are dropped
                      EnPassantCase{"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", 0},    // no pawn beside
                      EnPassantCase{"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0},    // the mover's own pawn
                      EnPassantCase{"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", 0},  // d7 is occupied
                      EnPassantCase{"4k3/8/3m4/3pP3/8/8/8/4K3 w - d6 0 1", 0},  // d6 is occupied
                      EnPassantCase{"4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1", 0}),
    [](const auto& info) {
      const std::string_view fen = info.param.fen;
      return testing::case_name(info.index, fen.substr(fen.find(' ')));  // the fields after the board
    });  // wrong rank

struct CounterCase {
  const char* counters;  // side to move and both counters
  int ply;
  int last_irreversible;
};

class LoadFenCounters : public ::testing::TestWithParam<CounterCase> {};

TEST_P(LoadFenCounters, GivePlyAndLastIrreversible) {
  reset_engine();
  const std::string fen = std::string("4k3/8/8/8/8/8/8/4K3 ") + GetParam().counters;
  const FenResult result = load_fen(fen);
  ASSERT_TRUE(result.ok) << fen << ": " << result.error;
  EXPECT_EQ(GameState.ply, GetParam().ply) << fen;
  EXPECT_EQ(GameState.last_irreversible, GetParam().last_irreversible) << fen;
  EXPECT_TRUE(StateHistory[GameState.ply] == GameState);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, LoadFenCounters,
    ::testing::Values(CounterCase{"w - - 0 1", 0, 1},  // like a new game
                      CounterCase{"b - - 0 1", 1, 1}, CounterCase{"w - - 5 10", 18, 13},
                      CounterCase{"b - - 0 30", 59, 59}, CounterCase{"b - - 99 60", 119, 20},
                      CounterCase{"w - - 7 3", 7, 0},     // a clock longer than the game stretches the game
                      CounterCase{"w - - 150 1", 100, 0},  // the clock counts up to 100 plies
                      CounterCase{"w - - 0 500", 200, 200},  // a long game is cut to 200 plies
                      CounterCase{"w - - 0 0", 0, 1},     // move number 0 is taken as 1
                      CounterCase{"w -", 0, 1},           // missing fields take their defaults
                      CounterCase{"w", 0, 1}),
    [](const auto& info) { return testing::case_name(info.index, info.param.counters); });

// The plies before a loaded position never happened, so none of them repeats it;
// repetitions from the loaded position on are counted as usual.
TEST(LoadFen, HistoryBeforeTheLoadedPositionNeverRepeats) {
  reset_engine();
  const char* fen = "4k3/8/8/8/8/8/8/4K3 w - - 30 40";
  ASSERT_TRUE(load_fen(fen).ok);
  const int key = GameState.HashA;
  for (GameStateBlock& entry : StateHistory) entry.HashA = key;  // an earlier game's keys
  ASSERT_TRUE(load_fen(fen).ok);
  ASSERT_EQ(GameState.ply, 78);
  ASSERT_EQ(GameState.last_irreversible, 48);
  EXPECT_EQ(repetition_count(), 1);
  const char* shuffle[] = {"e1f3", "e8f6", "f3e1", "f6e8"};
  for (int i = 0; i < 4; ++i) play(i % 2 == 0 ? White : Black, shuffle[i]);
  EXPECT_EQ(GameState.HashA, key);
  EXPECT_EQ(repetition_count(), 2);
  for (int i = 0; i < 4; ++i) play(i % 2 == 0 ? White : Black, shuffle[i]);
  EXPECT_EQ(repetition_count(), 3);
}

TEST(LoadFen, CastlingRightsNeedKingAndRookAtHome) {
  struct Case {
    const char* fen;
    std::array<int, 4> rights;  // White short, White long, Black short, Black long
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {1, 1, 1, 1}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", {1, 0, 0, 1}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {0, 0, 0, 0}},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", {0, 0, 0, 0}},          // no Rooks
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", {0, 0, 1, 1}},      // White King not on e1
      {"1r2k1r1/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {1, 1, 0, 0}},    // Black Rooks not in the corners
      {"r3k2r/8/8/8/8/8/8/R3K2B w KQkq - 0 1", {0, 1, 1, 1}},      // a Bishop in the corner
  };
  for (const Case& c : cases) {
    reset_engine();
    ASSERT_TRUE(load_fen(c.fen).ok) << c.fen;
    const std::array<int, 4> rights{GameState.castle_short[White], GameState.castle_long[White],
                                    GameState.castle_short[Black], GameState.castle_long[Black]};
    EXPECT_EQ(rights, c.rights) << c.fen;
  }
}

TEST(LoadFen, SixteenPiecesFitTheSlots) {
  reset_engine();
  const FenResult result = load_fen("4k3/8/8/8/PPPPPPP1/PPPPPPPP/8/K7 w - - 0 1");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(check_position_consistency(), "");
  EXPECT_EQ(PieceList[White][0], sq("a1"));
  int live = 0;
  for (int square : PieceList[White]) live += square >= 0;
  EXPECT_EQ(live, 16);
  EXPECT_EQ(PawnsPerFile[White][0], 2);
  EXPECT_EQ(PawnsPerFile[White][7], 1);
  EXPECT_EQ(GameState.material[White], 10 + 15 * 100);
}

// The evaluation reads slots 0 to 5 by role (King, Queen, Rooks as the
// Bishops' targets, Bishops); pieces beyond their home slots go to the free
// pawn slots, and only when those are full (eight pawns and a promoted piece
// besides) to the free Mann slots.
TEST(LoadFen, ExtraPiecesStayOutOfTheRoleSlots) {
  struct Case {
    const char* fen;
    int color;
    std::vector<std::pair<const char*, int>> extras;  // square and the slot it takes
  };
  const std::vector<Case> cases = {
      {"4k3/8/8/q7/8/2P5/2P5/R2QK2R w - - 0 1", White, {{"c3", 8}}},
      {"rrr1k3/qq6/bbb5/mmm5/8/8/8/4K3 b - - 0 1", Black, {{"c5", 8}, {"c6", 9}, {"b7", 10}, {"c8", 11}}},
      {"4k3/8/8/8/8/QQ6/PPPPPP2/RMBQKBMR w - - 0 1", White, {{"a3", 14}, {"b3", 15}}},
      {"4k3/8/8/8/8/8/PPPPPPPP/QQ2KQ2 w - - 0 1", White, {{"b1", 6}, {"f1", 7}}},
  };
  constexpr std::array<int, 6> Role{King, Queen, Rook, Rook, Bishop, Bishop};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    reset_engine();
    const FenResult result = load_fen(c.fen);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(check_position_consistency(), "");
    for (int color : {White, Black})
      for (int slot = 0; slot < 6; ++slot) {
        const int square = PieceList[color][slot];
        if (square < 0) continue;
        EXPECT_EQ(Board[square].type, Role[slot]) << "colour " << color << " slot " << slot;
      }
    for (const auto& [name, slot] : c.extras) EXPECT_EQ(PieceList[c.color][slot], sq(name)) << name;
  }
}

struct BadFen {
  const char* fen;
  const char* reason;  // a word the message must contain
};

class LoadFenRejects : public ::testing::TestWithParam<BadFen> {};

TEST_P(LoadFenRejects, WithAReasonAndLeavesThePositionAlone) {
  reset_engine();
  play(White, "d2d4");
  play(Black, "e8f6");
  for (int p = 0; p < HistorySize; ++p) StateHistory[p].HashA = 1000 + p;
  StateHistory[GameState.ply] = GameState;
  const PositionSnapshot before = take_snapshot();
  const std::array<GameStateBlock, HistorySize> history = StateHistory;

  const FenResult result = load_fen(GetParam().fen);
  EXPECT_FALSE(result.ok) << "accepted: \"" << GetParam().fen << "\"";
  EXPECT_NE(result.error.find(GetParam().reason), std::string::npos)
      << "\"" << GetParam().fen << "\" rejected with: " << result.error;
  EXPECT_TRUE(take_snapshot() == before) << GetParam().fen;
  EXPECT_TRUE(StateHistory == history) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, LoadFenRejects,
    ::testing::Values(
        BadFen{"", "empty"}, BadFen{"   ", "empty"},
        // Kings
        BadFen{"8/8/8/8/8/8/8/8 w - - 0 1", "King"}, BadFen{"4k3/8/8/8/8/8/8/8 w - - 0 1", "King"},
        BadFen{"8/8/8/8/8/8/8/4K3 b - - 0 1", "King"}, BadFen{"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "King"},
        BadFen{"4k2k/8/8/8/8/8/8/4K3 w - - 0 1", "King"},
        // the side that has just moved may not be in check
        BadFen{"4k3/8/3K4/8/8/8/8/8 w - - 0 1", "check"},   // King leap d6-e8
        BadFen{"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", "check"},  // Rook on the e-file
        BadFen{"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", "check"},  // pawn d7
        BadFen{"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "check"},  // Black pawn d2
        BadFen{"4k3/8/8/8/8/8/4m3/4K3 b - - 0 1", "check"},  // Mann e2
        // pawns on the first or last rank
        BadFen{"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "rank"}, BadFen{"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "rank"},
        BadFen{"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "rank"}, BadFen{"4k2p/8/8/8/8/8/8/4K3 w - - 0 1", "rank"},
        // board syntax
        BadFen{"4k3/8/8/8/8/8/4K3 w - - 0 1", "eight"}, BadFen{"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "eight"},
        BadFen{"4k4/8/8/8/8/8/8/4K3 w - - 0 1", "eight"}, BadFen{"4k2/8/8/8/8/8/8/4K3 w - - 0 1", "eight"},
        BadFen{"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", "eight"}, BadFen{"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "eight"},
        BadFen{"4k3//8/8/8/8/8/8/4K3 w - - 0 1", "eight"},
        BadFen{"4k3/8/8/8/8/8/8/4K2X w - - 0 1", "letter"}, BadFen{"4k3/8/8/9/8/8/8/4K3 w - - 0 1", "letter"},
        BadFen{"4k3/8/8/08/8/8/8/4K3 w - - 0 1", "letter"},
        // side to move
        BadFen{"4k3/8/8/8/8/8/8/4K3", "side"}, BadFen{"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "side"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "side"}, BadFen{"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "side"},
        // too many pieces
        BadFen{"4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/RK6 w - - 0 1", "sixteen"},
        BadFen{"qqqqqqqq/qqqqqqqq/k7/8/8/8/8/4K3 b - - 0 1", "sixteen"},
        // castling field
        BadFen{"r3k2r/8/8/8/8/8/8/R3K2R w KQkx - 0 1", "castling"},
        BadFen{"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "castling"},
        BadFen{"r3k2r/8/8/8/8/8/8/R3K2R w K- - 0 1", "castling"},
        // en-passant field
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "en-passant"}, BadFen{"4k3/8/8/8/8/8/8/4K3 w - z6 0 1", "en-passant"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - e66 0 1", "en-passant"}, BadFen{"4k3/8/8/8/8/8/8/4K3 w - 0 0 1", "en-passant"},
        // move counters
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - - x 1", "halfmove"}, BadFen{"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "halfmove"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - - 1.5 1", "halfmove"}, BadFen{"4k3/8/8/8/8/8/8/4K3 w - - 0 y", "move number"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - - 0 -3", "move number"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999", "move number"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - - 99999999999 1", "halfmove"},
        BadFen{"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "unexpected"}),
    [](const auto& info) { return testing::case_name(info.index, std::string(info.param.reason) + " " + info.param.fen); });

class FenRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(FenRoundTrip, LoadThenWriteGivesTheSameFen) {
  reset_engine();
  const FenResult result = load_fen(GetParam());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(position_to_fen(result.side_to_move), GetParam());
  EXPECT_EQ(check_position_consistency(), "");
}

INSTANTIATE_TEST_SUITE_P(Fens, FenRoundTrip,
                         ::testing::Values(StartFen, "r3k2r/1P4p1/8/3Pp3/4pP2/8/1p4P1/R3K2R w KQkq e6 0 1",
                                           "r1b1k2r/pp1m1ppp/2p1pm2/q2p4/1b1P4/2MBPM2/PPQ2PPP/R1B1K2R w Kq - 4 9",
                                           "4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 12 40",
                                           "8/2k5/8/3M4/3m4/8/5K2/8 w - - 99 60", "QQQQQQQQ/8/8/8/8/8/8/k3K3 b - - 0 1"),
    [](const auto& info) { return testing::case_name(info.index, info.param); });

// The consistency check finds each of these faults in an otherwise sound start position.
TEST(PositionConsistency, FindsCorruptedRecords) {
  const std::vector<std::pair<const char*, std::function<void()>>> faults = {
      {"piece moved on the board only", [] { Board[sq("e4")] = Board[sq("e2")]; Board[sq("e2")] = EmptySquare; }},
      {"piece moved in the PieceList only", [] { PieceList[White][12] = sq("e4"); }},
      {"captured piece still on the board", [] { PieceList[Black][12] = -1; }},
      {"wrong slot on the board", [] { Board[sq("a1")].slot = 5; }},
      {"wrong colour on the board", [] { Board[sq("h8")].color = White; }},
      {"empty square with a slot", [] { Board[sq("e4")].slot = 3; }},
      {"empty square with a colour", [] { Board[sq("e4")].color = Black; }},
      {"off-board square written", [] { Board[8] = {Pawn, 8, White}; }},
      {"pawn count too high", [] { PawnsPerFile[White][3] += 1; }},
      {"pawn count too low", [] { PawnsPerFile[Black][0] -= 1; }},
      {"pawn count for colour 0", [] { PawnsPerFile[0][4] = 1; }},
      {"slot 0 not the King", [] { Board[sq("e1")].type = Queen; Board[sq("d1")].type = King; }},
      {"PieceList square off the board", [] { PieceList[White][9] = 9; }},
      {"HashA negative", [] { GameState.HashA = -1; }},
      {"HashB too large", [] { GameState.HashB = 2000000; }},
  };
  reset_engine();
  const PositionSnapshot sound = take_snapshot();
  ASSERT_EQ(check_position_consistency(), "");
  for (const auto& [name, corrupt] : faults) {
    corrupt();
    EXPECT_NE(check_position_consistency(), "") << name;
    restore_snapshot(sound);
    ASSERT_EQ(check_position_consistency(), "") << "after " << name;
  }
}

}  // namespace
}  // namespace tarvok
