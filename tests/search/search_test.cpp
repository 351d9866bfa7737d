#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "movegen/history.h"
#include "control/settings.h"
#include "eval/evaluate.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/transposition.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::find_move;
using testing::play;
using testing::square;


// A search of the node where `to_move` is on move.
int search_for(int to_move, int depth, int alpha = -10000, int beta = 10000) {
  PvLine line;
  line.count = 0;
  return search(OpponentOf[to_move], depth, alpha, beta, line);
}

// Two blocks of pieces face each other: capture chains of more than fifteen plies.
constexpr const char* CaptureFen = "4k3/8/3rqr2/2bpmpb1/2BPMPB1/3RQR2/8/4K3 w - - 0 1";

// Black to move is checkmated (Rook h8, Manns b5 and d6 cover both leaps of the King on a8),
// or stalemated with the Rook on h1.
constexpr const char* MatedFen = "k6R/8/3M4/1M6/8/4K3/8/8 b - - 0 1";
constexpr const char* StalemateFen = "k7/8/3M4/1M6/8/4K3/8/7R b - - 0 1";

TEST(Search, CheckmateAndStalemateScores) {
  for (int depth : {0, 1, 3}) {
    testing::setup(MatedFen);
    PvLine line;
    line.count = 7;
    EXPECT_EQ(search(White, depth, -10000, 10000, line), -10000) << "depth " << depth;
    EXPECT_EQ(line.count, 0) << "a mated node has an empty line";

    testing::setup(StalemateFen);
    line.count = 7;
    EXPECT_EQ(search(White, depth < 1 ? 1 : depth, -10000, 10000, line), 0) << "depth " << depth;
    EXPECT_EQ(line.count, 0);
  }
  // Below depth 0 a check is not noticed: the mated side stands pat on its material.
  testing::setup(MatedFen);
  EXPECT_LT(search_for(Black, -1), -400);
  EXPECT_GT(search_for(Black, -1), -10000);
  // At depth 0 a stalemated side stands pat too: it is not in check.
  testing::setup(StalemateFen);
  EXPECT_LT(search_for(Black, 0), -400);
}

TEST(Search, MateInOneScoresFullWidthAndFindsTheMate) {
  for (const char* fen : {"k7/8/3M4/1M6/8/4K3/8/7R w - - 0 1", "7r/8/4k3/8/1m6/3m4/8/K7 b - - 0 1"}) {
    const int side = testing::setup(fen);
    PvLine line;
    line.count = 0;
    EXPECT_EQ(search(OpponentOf[side], 1, -10000, 10000, line), 10000) << fen;
    ASSERT_EQ(line.count, 1);
    const Move mate = line.moves[1];
    // 2 for improving the best score, 2 more for the cutoff.
    EXPECT_EQ(HistoryTable[square64(mate.to)][square64(mate.from)], 4);
    make_move(side, mate);
    MoveList replies;
    replies.last = -1;
    generate_moves(OpponentOf[side], replies);
    EXPECT_EQ(replies.last, -1);
    EXPECT_EQ(square_attacked(OpponentOf[side], PieceList[OpponentOf[side]][0]), 1);
  }
}

TEST(Search, RestoresThePosition) {
  const char* fen = "r1b1k2r/ppp2ppp/2m5/3pp3/1b1PP1q1/2M2M2/PPP2PPP/R1BQKB1R w KQkq - 0 6";
  for (int phase : {0, 1, 2, 3}) {
    for (int depth : {-1, 0, 2, 3}) {
      testing::setup(fen);
      game_phase = phase;
      GameState.positional = {0, 31, 17};
      StateHistory[GameState.ply] = GameState;
      const PositionSnapshot before = take_snapshot();
      search_for(White, depth);
      PositionSnapshot after = take_snapshot();
      if (depth <= 0) {
        // A quiescence node evaluates its own position, which adds into the sums in place.
        if (phase == 3) {
          EXPECT_EQ(after.state.positional, before.state.positional);
        }
        after.state.positional = before.state.positional;
      }
      EXPECT_TRUE(after == before) << "phase " << phase << " depth " << depth;
    }
  }
}

TEST(Search, CountsQuiescenceNodesAndTableTraffic) {
  testing::setup("r1b1k2r/ppp2ppp/2m5/3pp3/1b1PP1q1/2M2M2/PPP2PPP/R1BQKB1R w KQkq - 0 6");
  node_count = tt_hits = tt_adds = 0;
  search_for(White, 2);
  EXPECT_GT(node_count, 0);
  EXPECT_GT(tt_adds, 0);
  const int first_adds = tt_adds;
  node_count = tt_hits = tt_adds = 0;
  search_for(White, 2);
  EXPECT_GT(tt_hits, 0) << "the second search of the same position finds the first one's entries";
  EXPECT_LT(tt_adds, first_adds);
}

struct StandPatCase {
  int alpha_offset, beta_offset;  // the window around the static score e
  Millis budget;
  bool at_once;  // returns e without looking at captures
  const char* why;
};

TEST(Search, QuiescenceStandsPat) {
  const StandPatCase cases[] = {
      {-10, 0, DefaultTimeBudget, true, "e equal to beta is returned at once"},
      {-500, -100, DefaultTimeBudget, true, "e above beta"},
      {-10, 10, DefaultTimeBudget, false, "e inside the window: the captures are tried"},
      {0, 10, DefaultTimeBudget, false, "e equal to alpha"},
      {-10, 10, 0, true, "out of time: e inside the window is returned"},
      {100, 200, 0, false, "out of time but e below alpha: the captures are still tried"},
  };
  for (const StandPatCase& c : cases) {
    // White, a Rook down, has captures; at e equal to beta none of them may be looked at.
    const int side = testing::setup("4k3/8/3rqr2/2bpmpb1/2BPMPB1/4QR2/8/4K3 w - - 0 1");
    game_phase = 3;  // no noise: the static score is known in advance
    const int e = evaluate(side);
    ASSERT_LT(e, 0);
    time_budget = c.budget;
    turn_seconds = 0;
    node_count = 0;
    PvLine line;
    line.count = 5;
    const int score = search(OpponentOf[side], 0, e + c.alpha_offset, e + c.beta_offset, line);
    if (c.at_once) {
      EXPECT_EQ(score, e) << c.why;
      EXPECT_EQ(node_count, 1) << c.why;
      EXPECT_EQ(line.count, 0) << c.why;
    } else {
      EXPECT_GT(node_count, 1) << c.why;
    }
  }
}

// The two readings of "the last turn took the budget" differ when a turn of
// 1.2 seconds meets a budget of 1.5: in whole seconds both are 1.
TEST(Search, StandPatReadingsOfTheLastTurn) {
  const StandPatReading saved = stand_pat_reading;
  for (const StandPatReading reading : {StandPatReading::WholeSeconds, StandPatReading::Milliseconds}) {
    const int side = testing::setup("4k3/8/3rqr2/2bpmpb1/2BPMPB1/4QR2/8/4K3 w - - 0 1");
    game_phase = 3;
    const int e = evaluate(side);
    stand_pat_reading = reading;
    time_budget = 1500;
    turn_seconds = 1;
    turn_ms = 1200;
    node_count = 0;
    PvLine line;
    line.count = 0;
    search(OpponentOf[side], 0, e - 10, e + 10, line);
    if (reading == StandPatReading::WholeSeconds) {
      EXPECT_EQ(node_count, 1) << "1 s against 1 s: the captures are skipped";
    } else {
      EXPECT_GT(node_count, 1) << "1200 ms against 1500 ms: the captures are tried";
    }
  }
  stand_pat_reading = saved;
}

TEST(Search, TableEntriesDecideMovesWithoutSearch) {
  // The entry for the position after e2e4, as White's move at a depth-1 node.
  auto seed_entry = [](int score, int bound) {
    const Move e4 = find_move(White, "e2", "e4");
    const GameStateBlock saved = GameState;
    make_move(White, e4);
    TranspositionTable[GameState.HashA] = {GameState.HashB, score, 1, White, static_cast<std::int8_t>(bound)};
    unmake_move(White, e4);
    GameState = saved;
    MoveList list;
    list.last = -1;
    generate_moves(White, list);
    int index = 0;
    while (!(list.moves[index].from == square("e2") && list.moves[index].to == square("e4"))) ++index;
    return std::pair{index, list.last + 1};
  };

  // An exact entry is the move's score: no search below it, no store.
  testing::setup(StartFen);
  auto [index, count] = seed_entry(777, BoundExact);
  tt_hits = tt_adds = 0;
  PvLine line;
  line.count = 0;
  EXPECT_EQ(search(Black, 1, -10000, 10000, line), 777);
  EXPECT_EQ(tt_hits, 1);
  EXPECT_EQ(tt_adds, count - 1);
  ASSERT_EQ(line.count, 1) << "the line below a table hit is empty";
  EXPECT_EQ(line.moves[1].from, square("e2"));
  EXPECT_EQ(line.moves[1].to, square("e4"));

  // A lower bound at or above beta raises alpha past beta: the move takes the
  // entry's score without a cutoff, and every later move scores 0 unsearched.
  testing::setup(StartFen);
  std::tie(index, count) = seed_entry(150, BoundLower);
  tt_hits = tt_adds = 0;
  line.count = 0;
  EXPECT_EQ(search(Black, 1, -10000, 100, line), 150);
  EXPECT_EQ(tt_hits, 1);
  EXPECT_EQ(tt_adds, index) << "only the moves before e2e4 were searched";
  EXPECT_EQ(HistoryTable[square64(square("e4"))][square64(square("e2"))], 2) << "credited once: no cutoff";

  // An upper bound below alpha's reach narrows the move's window; with alpha
  // already at or above it the move takes the entry's score.
  testing::setup(StartFen);
  std::tie(index, count) = seed_entry(-9000, BoundUpper);
  tt_hits = tt_adds = 0;
  line.count = 0;
  const int score = search(Black, 1, -10000, 10000, line);
  EXPECT_GT(score, -9000);
  EXPECT_EQ(tt_hits, 1);
  EXPECT_EQ(tt_adds, index == 0 ? count : count - 1)
      << "searched only when it comes first, while alpha is still below -9000";
}

TEST(Search, ThirdRepetitionAndFiftyMovesScoreZero) {
  // White is a Queen and a Rook down; a draw by the rules is its best result.
  const char* fen = "2q1k2r/8/8/8/8/8/8/R3K3 w - - 0 10";
  testing::setup(fen);
  auto cycle = [] {
    play(White, "a1", "a2");
    play(Black, "h8", "h7");
    play(White, "a2", "a1");
    play(Black, "h7", "h8");
  };
  cycle();
  EXPECT_LT(search_for(White, 1), -800) << "Ra2 would only repeat the position for the second time";
  cycle();
  EXPECT_EQ(search_for(White, 1), 0) << "Ra2 repeats the position for the third time";

  struct FiftyCase {
    int clock;
    bool draw;
  };
  for (const FiftyCase c : {FiftyCase{98, false}, FiftyCase{99, true}}) {
    testing::setup("2q1k2r/8/8/8/8/8/8/R3K3 w - - " + std::to_string(c.clock) + " 80");
    ASSERT_EQ(GameState.ply - GameState.last_irreversible, c.clock);
    const int score = search_for(White, 1);
    if (c.draw) {
      EXPECT_EQ(score, 0) << "a move after 99 quiet plies is the hundredth";
    } else {
      EXPECT_LT(score, -800);
    }
  }
}

TEST(Search, HistoryCreditSaturates) {
  testing::reset_engine();
  Move m{};
  m.from = square("g1");
  m.to = square("f3");
  int& entry = HistoryTable[square64(m.to)][square64(m.from)];
  struct Case {
    int start, increment, result;
  };
  const Case cases[] = {
      {0, 1, 1},
      {5, 8, 13},
      {INT_MAX - 8, 8, INT_MAX},
      {INT_MAX - 3, 8, INT_MAX},
      {INT_MAX, 1, INT_MAX},
      {INT_MAX - (1 << 30) + 1, 1 << 30, INT_MAX},
      {1 << 30, 1 << 30, INT_MAX},
  };
  for (const Case& c : cases) {
    entry = c.start;
    credit_history(m, c.increment);
    EXPECT_EQ(entry, c.result) << c.start << " + " << c.increment;
  }
  EXPECT_EQ(HistoryTable[square64(m.from)][square64(m.to)], 0) << "indexed by destination, then origin";
}

Move numbered(int n) {
  Move m{};
  m.from = n;
  m.to = n + 1;
  return m;
}

TEST(Search, LinesHoldAtMostFortyNineMoves) {
  PvLine below;
  below.count = 0;
  PvLine line;
  line.count = 0;
  // Grow a line to 49 moves the way the search does, each move put in front.
  for (int n = 1; n <= 49; ++n) {
    extend_line(line, below, numbered(n));
    below = line;
    ASSERT_EQ(line.count, n);
    EXPECT_EQ(line.moves[n], numbered(n)) << "the newest move is the first of the line";
    EXPECT_EQ(line.moves[1], numbered(1)) << "slot 1 holds the deepest move";
  }
  // A fiftieth move drops the deepest one and keeps the count at 49.
  extend_line(line, below, numbered(50));
  EXPECT_EQ(line.count, 49);
  EXPECT_EQ(line.moves[49], numbered(50));
  EXPECT_EQ(line.moves[48], numbered(49));
  EXPECT_EQ(line.moves[1], numbered(2));
  // Extending a line in place works the same.
  extend_line(line, line, numbered(51));
  EXPECT_EQ(line.count, 49);
  EXPECT_EQ(line.moves[49], numbered(51));
  EXPECT_EQ(line.moves[48], numbered(50));
  EXPECT_EQ(line.moves[1], numbered(3));

  // A short line is copied below the new move.
  PvLine three;
  three.count = 0;
  for (int n = 1; n <= 3; ++n) extend_line(three, three, numbered(n));
  PvLine target;
  target.count = 40;
  extend_line(target, three, numbered(9));
  EXPECT_EQ(target.count, 4);
  EXPECT_EQ(target.moves[4], numbered(9));
  EXPECT_EQ(target.moves[3], numbered(3));
  EXPECT_EQ(target.moves[1], numbered(1));
}


// Puts the loaded position at `ply` with a history of unrelated positions before it.
void move_to_ply(int ply) {
  GameStateBlock unknown = GameState;
  unknown.HashA = -1;
  for (int p = 0; p < HistorySize; ++p) StateHistory[p] = unknown;
  GameState.ply = ply;
  GameState.last_irreversible = ply;
  if (ply < HistorySize) StateHistory[ply] = GameState;
}

TEST(Search, NeverRunsPastTheEndOfTheHistory) {
  constexpr int H = HistorySize;
  for (int ply : {H - 20, H - 10, H - 5, H - 4, H - 3, H - 2, H - 1, H}) {
    const int side = testing::setup(CaptureFen);
    move_to_ply(ply);
    for (int p = ply + 1; p < HistorySize; ++p) StateHistory[p].HashA = -77;
    const PositionSnapshot before = take_snapshot();
    node_count = 0;
    const int score = search_for(side, 3);
    EXPECT_GT(score, -10000) << "ply " << ply;
    EXPECT_LT(score, 10000) << "ply " << ply;
    PositionSnapshot after = take_snapshot();
    // From the last entry on the node itself stands pat, and its evaluation adds into the sums.
    if (ply >= HistorySize - 1) after.state.positional = before.state.positional;
    EXPECT_TRUE(after == before) << "ply " << ply;
    if (ply == H - 10) {
      EXPECT_NE(StateHistory[HistorySize - 1].HashA, -77) << "the quiescence search reaches the last entry";
    }
    if (ply <= H - 4) {
      EXPECT_GT(node_count, 10) << "ply " << ply;
    }

    // The root search the same way.
    testing::setup(CaptureFen);
    move_to_ply(ply);
    max_depth = 3;
    show_stats = 0;
    search_go = 1;
    ASSERT_EQ(root_search(side), 0) << "ply " << ply;
    MoveList list;
    list.last = -1;
    generate_moves(side, list);
    bool legal = false;
    for (int i = 0; i <= list.last; ++i) legal = legal || (list.moves[i].from == chosen_move.from && list.moves[i].to == chosen_move.to);
    EXPECT_TRUE(legal) << "ply " << ply;
  }
}

TEST(SearchDeathTest, WindowWithAlphaNotBelowBetaAborts) {
  testing::setup(StartFen);
  PvLine line;
  line.count = 0;
  EXPECT_DEATH(search(Black, 2, 5, 5, line), "");
  EXPECT_DEATH(search(Black, 0, 10, -10, line), "");
  EXPECT_EXIT((search(Black, 0, 4, 5, line), std::exit(0)), ::testing::ExitedWithCode(0), "")
      << "a one-point window is fine";
}

}  // namespace
}  // namespace tarvok
