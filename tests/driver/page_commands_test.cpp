// The browser page's legalmoves command: the state word, the check flag, the
// moves and the FEN of the game's position, for a game going on and for each
// end the engine claims; and that asking changes nothing in the position.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/report.h"
#include "control/settings.h"
#include "driver/page_commands.h"
#include "position/fen.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

// What page_command writes to standard output for `line`, and whether it took the line.
std::string answer_to(const std::string& line, bool& taken) {
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  const int saved = ::dup(1);
  ::dup2(::fileno(file), 1);
  taken = page_command(line);
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

struct Answer {
  std::string state;
  std::string check;
  std::set<std::string> moves;
  std::string fen;
};

Answer ask() {
  bool taken = false;
  const std::string text = answer_to("legalmoves", taken);
  EXPECT_TRUE(taken);
  std::istringstream words(text);
  std::string word;
  Answer answer;
  words >> word >> word >> word;  // info string legalmoves
  EXPECT_EQ(word, "legalmoves");
  words >> word >> answer.state >> word >> answer.check >> word;
  for (words >> word; word != "fen" && words; words >> word) answer.moves.insert(word);
  std::getline(words, answer.fen);
  if (!answer.fen.empty()) answer.fen.erase(0, 1);
  if (!answer.fen.empty() && answer.fen.back() == '\n') answer.fen.pop_back();
  return answer;
}

std::set<std::string> engine_moves() {
  std::set<std::string> texts;
  const MoveList list = testing::legal_moves(side_to_move);
  for (int i = 0; i <= list.last; ++i) {
    char text[8];
    uci_move_text(list.moves[i], text);
    texts.insert(text);
  }
  return texts;
}

struct Case {
  const char* name;
  const char* fen;
  std::vector<std::string> moves;  // played from the FEN
  const char* state;
  const char* check;
};

class LegalMoves : public ::testing::TestWithParam<Case> {};

TEST_P(LegalMoves, AnswersTheStateChecksMovesAndFen) {
  const Case& c = GetParam();
  side_to_move = testing::setup(c.fen);
  for (const std::string& move : c.moves) {
    testing::play(side_to_move, move);
    side_to_move = OpponentOf[side_to_move];
  }
  const GameStateBlock slot = StateHistory[GameState.ply];
  const Answer answer = ask();
  EXPECT_EQ(answer.state, c.state);
  EXPECT_EQ(answer.check, c.check);
  EXPECT_EQ(answer.moves, engine_moves());
  EXPECT_EQ(answer.fen, position_to_fen(side_to_move));
  // The repetition count borrows the current position's history slot and gives it back.
  EXPECT_EQ(StateHistory[GameState.ply].HashA, slot.HashA);
  EXPECT_EQ(StateHistory[GameState.ply].ply, slot.ply);
}

const std::vector<std::string> ThereAndBackTwice = {"a1a2", "a8a7", "a2a1", "a7a8", "a1a2", "a8a7", "a2a1", "a7a8"};

INSTANTIATE_TEST_SUITE_P(
    PageCommand, LegalMoves,
    ::testing::Values(
        Case{"start", StartFen, {}, "playing", "0"},
        Case{"check", "k7/8/8/8/8/8/8/K6R w - - 0 1", {"h1h8"}, "playing", "1"},
        Case{"checkmate", "k7/8/8/P3B3/8/8/8/4K2R w - - 0 1", {"h1h8"}, "checkmate", "1"},
        Case{"stalemate", "k7/8/8/P3B3/8/8/8/4K2R w - - 0 1", {"e1d3"}, "stalemate", "0"},
        Case{"fifty", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {"a1a2"}, "fifty", "0"},
        Case{"repetition", "m3k3/8/8/8/8/8/8/M3K3 w - - 0 10", ThereAndBackTwice, "repetition", "0"},
        Case{"twice_is_no_repetition", "m3k3/8/8/8/8/8/8/M3K3 w - - 0 10",
             {ThereAndBackTwice.begin(), ThereAndBackTwice.begin() + 4}, "playing", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageCommand, TakesOnlyItsOwnLine) {
  testing::setup(StartFen);
  bool taken = true;
  EXPECT_EQ(answer_to("legalmoves now", taken), "");
  EXPECT_FALSE(taken);
  EXPECT_EQ(answer_to("isready", taken), "");
  EXPECT_FALSE(taken);
}

}  // namespace
}  // namespace tarvok
