#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/clock.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "search/root_search.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

std::string square_text(int q) { return {static_cast<char>('a' + (q & 7)), static_cast<char>('1' + q / 16)}; }
std::string move_squares(const Move& m) { return square_text(m.from) + square_text(m.to); }

struct ThinkingLine {
  int depth, score, seconds, nodes;
  std::vector<std::string> moves;
};

struct RootResult {
  int result;
  std::string output;
  std::vector<ThinkingLine> lines;
  std::string exit_line;
};

bool is_number(const std::string& text, bool may_be_negative) {
  std::size_t start = may_be_negative && text.size() > 1 && text[0] == '-' ? 1 : 0;
  if (text.size() == start) return false;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool is_move_text(const std::string& text) {
  return text.size() == 4 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
         text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
}

// "%d %d %d %d " and then "xxyy " for each move: every item followed by exactly one blank.
bool parse_thinking_line(const std::string& text, ThinkingLine& line) {
  if (text.empty() || text.back() != ' ') return false;
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', start)) {
    items.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  if (items.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (!is_number(items[i], i == 1)) return false;
  line = {std::stoi(items[0]), std::stoi(items[1]), std::stoi(items[2]), std::stoi(items[3]), {}};
  for (std::size_t i = 4; i < items.size(); ++i) {
    if (!is_move_text(items[i])) return false;
    line.moves.push_back(items[i]);
  }
  return true;
}

bool is_exit_line(const std::string& text) {
  const std::string prefix = "Exit move = ";
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string numbers = text.substr(prefix.size());
  const std::size_t dot = numbers.find('.');
  return dot != std::string::npos && is_number(numbers.substr(0, dot), false) &&
         is_number(numbers.substr(dot + 1), false);
}

// Runs root_search for `side` with the output captured and split into its lines.
RootResult run_root_search(int side) {
  ::testing::internal::CaptureStdout();
  search_go = 1;
  const int result = root_search(side);
  RootResult r{result, ::testing::internal::GetCapturedStdout(), {}, {}};
  std::istringstream in(r.output);
  std::string text;
  while (std::getline(in, text)) {
    ThinkingLine line;
    if (parse_thinking_line(text, line)) {
      EXPECT_TRUE(r.exit_line.empty()) << "a thinking line after the exit line";
      r.lines.push_back(line);
    } else if (is_exit_line(text)) {
      EXPECT_TRUE(r.exit_line.empty()) << "two exit lines";
      r.exit_line = text;
    } else {
      ADD_FAILURE() << "unexpected output line: '" << text << "'";
    }
  }
  EXPECT_FALSE(r.output.empty() || r.output.back() != '\n') << "every line ends with a newline";
  return r;
}

using testing::checkmated;
using testing::has_mate_in_one;
using testing::is_legal;
using testing::legal_moves;

// Plays a move given as text (no promotion letter: the first matching move is taken).
bool play_text(int color, const std::string& text) {
  const MoveList list = legal_moves(color);
  for (int i = 0; i <= list.last; ++i)
    if (move_squares(list.moves[i]) == text) {
      make_move(color, list.moves[i]);
      return true;
    }
  return false;
}

struct MateCase {
  const char* fen;
  int moves;  // mate in this many moves of the side to move
};

// Checked with fairy-stockfish (UCI_Variant knightmate): mate 1 and mate 2, no shorter mate.
const MateCase Mates[] = {
    {"k7/8/3M4/1M6/8/4K3/8/7R w - - 0 1", 1},
    {"7r/8/4k3/8/1m6/3m4/8/K7 b - - 0 1", 1},
    {"k7/8/4M3/1M6/7p/4K3/8/7R w - - 0 1", 2},
    {"7r/8/4k3/7P/1m6/4m3/8/K7 b - - 0 1", 2},
};

TEST(RootSearch, FindsForcedMatesAndStopsAfterTheMatingIteration) {
  for (const MateCase& c : Mates) {
    const int side = testing::setup(c.fen);
    max_depth = 8;
    const RootResult r = run_root_search(side);
    ASSERT_EQ(r.result, 0) << c.fen;
    ASSERT_FALSE(r.lines.empty());
    const ThinkingLine& last = r.lines.back();
    const int mate_depth = 2 * c.moves - 1;
    EXPECT_EQ(last.score, 10000) << c.fen;
    EXPECT_EQ(last.depth, mate_depth) << "the search stops in the iteration that finds the mate: " << c.fen;
    for (const ThinkingLine& line : r.lines)
      if (line.depth < mate_depth) {
        EXPECT_LT(line.score, 10000) << "no mate seen before depth " << mate_depth;
      }
    EXPECT_EQ(r.exit_line, "Exit move = " + std::to_string(mate_depth) + "." +
                               std::to_string(legal_moves(side).last + 1));
    ASSERT_FALSE(last.moves.empty());
    EXPECT_EQ(last.moves.front(), move_squares(chosen_move));
    // A mated node leaves its line alone and the mating reply scores no better
    // than -10000 for the defender, so only a mate in one has a meaningful line.
    if (c.moves == 1) {
      EXPECT_EQ(last.moves.size(), 1u);
    }

    // Independently of the search: every reply to the chosen move allows a mate in one.
    ASSERT_TRUE(is_legal(side, chosen_move));
    make_move(side, chosen_move);
    if (c.moves == 1) {
      EXPECT_TRUE(checkmated(OpponentOf[side])) << c.fen;
    } else {
      const MoveList replies = legal_moves(OpponentOf[side]);
      ASSERT_GE(replies.last, 0) << "the first move must not stalemate";
      for (int i = 0; i <= replies.last; ++i) {
        const GameStateBlock saved = GameState;
        make_move(OpponentOf[side], replies.moves[i]);
        EXPECT_TRUE(has_mate_in_one(side)) << c.fen << " after " << move_squares(replies.moves[i]);
        unmake_move(OpponentOf[side], replies.moves[i]);
        GameState = saved;
      }
    }
  }
}

TEST(RootSearch, DefaultBudgetAndDepthFourEndsWithExitMoveFive) {
  testing::setup(StartFen);
  prepare_search();
  const RootResult r = run_root_search(White);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.exit_line, "Exit move = 5.18");
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.front().depth, 1);
  EXPECT_EQ(r.lines.back().depth, 4);
  for (size_t i = 1; i < r.lines.size(); ++i) {
    EXPECT_GE(r.lines[i].depth, r.lines[i - 1].depth);
    EXPECT_LE(r.lines[i].depth, r.lines[i - 1].depth + 1) << "iterations go one ply at a time";
    EXPECT_GE(r.lines[i].nodes, r.lines[i - 1].nodes) << "the node count is the turn's running total";
  }
  EXPECT_EQ(r.lines.back().nodes, node_count);
  EXPECT_EQ(r.lines.back().moves.front(), move_squares(chosen_move));
  EXPECT_TRUE(is_legal(White, chosen_move));
  for (const ThinkingLine& line : r.lines) {
    EXPECT_GE(line.moves.size(), 1u);
    EXPECT_LE(line.moves.size(), 49u);
  }
  // The best line of the last iteration is playable from the root.
  int mover = White;
  for (const std::string& move : r.lines.back().moves) {
    ASSERT_TRUE(play_text(mover, move)) << move;
    mover = OpponentOf[mover];
  }
}

TEST(RootSearch, ThinkingLineFormat) {
  testing::setup("k7/8/3M4/1M6/8/4K3/8/7R w - - 0 1");
  node_count = 0;
  ::testing::internal::CaptureStdout();
  search_go = 1;
  root_search(White);
  const std::string output = ::testing::internal::GetCapturedStdout();
  // Depth, score, seconds, nodes, then every move of the line, each followed by one blank.
  const std::string mate = move_squares(chosen_move);
  MoveList root;
  root.last = -1;
  generate_moves(White, root);
  EXPECT_EQ(output, "1 10000 0 " + std::to_string(node_count) + " " + mate + " \nExit move = 1." +
                        std::to_string(root.last + 1) + "\n")
      << output;
}

TEST(RootSearch, NoOutputWithoutStatistics) {
  testing::setup(StartFen);
  show_stats = 0;
  ::testing::internal::CaptureStdout();
  search_go = 1;
  EXPECT_EQ(root_search(White), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(is_legal(White, chosen_move));
}

TEST(RootSearch, AFirstIterationBelowMinus900IsSearchedAgain) {
  // White is two Queens down: every root move scores below -900 at depth 1.
  testing::setup("3qkq2/8/8/8/8/8/8/4K3 w - - 0 1");
  max_depth = 2;
  const RootResult r = run_root_search(White);
  ASSERT_GE(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].depth, 1);
  EXPECT_LE(r.lines[0].score, -900);
  EXPECT_EQ(r.lines[1].depth, 1) << "the fail-low iteration is repeated at the same depth";
  EXPECT_EQ(r.lines.back().depth, 2);
  EXPECT_EQ(r.exit_line.substr(0, 14), "Exit move = 3.");
}

TEST(RootSearch, ZeroBudgetStopsAfterTheFirstIteration) {
  testing::setup(StartFen);
  time_budget = 0;
  max_depth = 8;
  const RootResult r = run_root_search(White);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].depth, 1);
  EXPECT_EQ(r.exit_line, "Exit move = 2.18");
  EXPECT_TRUE(is_legal(White, chosen_move));
}

TEST(RootSearch, LeavesPositionUnchangedButZeroesThePositionalSums) {
  const char* fens[] = {
      "r1b1k2r/ppp2ppp/2m5/3pp3/1b1PP1q1/2M2M2/PPP2PPP/R1BQKB1R w KQkq - 0 6",
      "4k3/1P4P1/8/2q5/3Pp3/8/6p1/R3K2R b KQ d3 0 30",
  };
  for (const char* fen : fens) {
    const int side = testing::setup(fen);
    prepare_search();
    GameState.positional = {0, 123, -45};
    StateHistory[GameState.ply] = GameState;
    const PositionSnapshot before = take_snapshot();
    std::vector<GameStateBlock> history(StateHistory.begin(), StateHistory.begin() + GameState.ply + 1);
    show_stats = 0;
    search_go = 1;
    ASSERT_EQ(root_search(side), 0);
    PositionSnapshot expected = before;
    expected.state.positional = {0, 0, 0};
    EXPECT_TRUE(take_snapshot() == expected) << fen;
    EXPECT_TRUE(std::equal(history.begin(), history.end(), StateHistory.begin()))
        << "the game's own history is untouched";
    EXPECT_EQ(search_go, 0);
    EXPECT_TRUE(is_legal(side, chosen_move));
  }
}

TEST(RootSearch, GameOverLeavesTheChosenMoveAlone) {
  testing::setup(StartFen);
  game_over = 1;
  chosen_move = Move{1, 2, 3, 4, 5, 6, 7, 8};
  show_stats = 0;
  search_go = 1;
  EXPECT_EQ(root_search(White), 1);
  EXPECT_EQ(chosen_move, (Move{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A clock that reads the quiescence node count as milliseconds makes the time
// rules repeatable: "time" passes as the search works.
Millis clock_of_nodes() { return node_count; }

class FakeClock {
 public:
  FakeClock() { clock_source = clock_of_nodes; }
  ~FakeClock() {
    clock_source = nullptr;
    interface_clock = InterfaceClock{};
    hard_deadline_ms = NoDeadline;
  }
};

// The hard limit ends the search inside an iteration, at the next stop test,
// with the best move of the moves searched so far; without it the same
// search runs on.
TEST(RootSearch, HardDeadlineStopsInsideAnIteration) {
  const char* fen = "r1b1k2r/ppp2ppp/2m5/3pp3/1b1PP1q1/2M2M2/PPP2PPP/R1BQKB1R w KQkq - 0 6";
  for (const bool with_clock : {true, false}) {
    SCOPED_TRACE(with_clock ? "remaining clock 3090 ms" : "no clock");
    const int side = testing::setup(fen);
    FakeClock fake;
    node_count = 0;
    max_depth = with_clock ? 31 : 5;
    time_budget = DefaultTimeBudget;
    if (with_clock) interface_clock.remaining_ms = 3090;  // a third less the margin: 1000 ms
    begin_search_limits(now_ms());
    const PositionSnapshot before = take_snapshot();
    const RootResult r = run_root_search(side);
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(is_legal(side, chosen_move));
    PositionSnapshot after = take_snapshot();
    after.state.positional = before.state.positional;
    EXPECT_TRUE(after == before) << "the stopped search leaves the position as it found it";
    if (with_clock) {
      EXPECT_TRUE(search_stopped);
      EXPECT_GE(node_count, 1000);
      EXPECT_LT(node_count, 1000 + 4096) << "the stop test runs every 4096 nodes";
      ASSERT_FALSE(r.lines.empty());
      EXPECT_LT(r.lines.back().depth, 31);
    } else {
      EXPECT_FALSE(search_stopped);
      EXPECT_GT(node_count, 5000) << "the same search without a clock goes on";
      EXPECT_EQ(r.exit_line.substr(0, 14), "Exit move = 6.");
    }
  }
}

// The budget counts milliseconds: iterations 1 and 2 always complete, and an
// iteration from 3 on ends at the first root move after which the budget has
// run out (the score being no lower than before).
TEST(RootSearch, BudgetInMilliseconds) {
  testing::setup(StartFen);
  FakeClock fake;
  node_count = 0;
  max_depth = 31;
  time_budget = 1500;  // whole seconds would read 1
  begin_search_limits(now_ms());
  const RootResult r = run_root_search(White);
  ASSERT_EQ(r.result, 0);
  EXPECT_FALSE(search_stopped);
  EXPECT_GE(node_count, 1500);
  ASSERT_GE(r.lines.size(), 3u);
  EXPECT_LT(r.lines.back().depth, 31);
  EXPECT_TRUE(is_legal(White, chosen_move));
}

}  // namespace
}  // namespace tarvok
