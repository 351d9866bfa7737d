// print_board writes the 19-line diagram, byte for byte, and nothing in xboard mode.
#include <gtest/gtest.h>

#include <string>

#include "control/settings.h"
#include "driver/board_display.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

// Captures what print_board writes to standard output and compares it with text built here. Each
// test sets up a position, plays moves on the shared engine state and prints; the full comparisons
// take their hash values from that same state, so the expected text must be built before another
// move changes it.
std::string printed_board() {
  ::testing::internal::CaptureStdout();
  print_board();
  return ::testing::internal::GetCapturedStdout();
}

using testing::play;

// Reads the hashes from GameState at the moment of the call, so the tests check how they are
// printed and pin no particular values.
std::string heading(int move_number) {
  return "Move No:" + std::to_string(move_number) + "\nTrans Table = " + std::to_string(GameState.HashA) +
         " Board Hash = " + std::to_string(GameState.HashB) + "\n";
}

const std::string Dashes = "-----------------\n";

// Two heading lines, the top rule, then eight pairs of rank and rule: 2 + 1 + 16 = 19 lines.
TEST(PrintBoard, StartPosition) {
  testing::reset_engine();
  const std::string expected = heading(0) + Dashes +
                               "|r|n|b|q|k|b|n|r|\n" + Dashes +
                               "|p|p|p|p|p|p|p|p|\n" + Dashes +
                               "| | | | | | | | |\n" + Dashes +
                               "| | | | | | | | |\n" + Dashes +
                               "| | | | | | | | |\n" + Dashes +
                               "| | | | | | | | |\n" + Dashes +
                               "|P|P|P|P|P|P|P|P|\n" + Dashes +
                               "|R|N|B|Q|K|B|N|R|\n" + Dashes;
  const std::string out = printed_board();
  EXPECT_EQ(out, expected);
  int lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 19);
}

// The move number is (ply + 1) / 2: 0 before the first move, 1 after White's
// and after Black's first move, 2 after White's second.
TEST(PrintBoard, MoveNumbersAndPieces) {
  testing::reset_engine();
  play(White, "e2e4");
  std::string out = printed_board();
  // The newline is part of the comparison, so a longer number such as 10 cannot pass for 1.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Move No:1\n");
  play(Black, "e7e5");
  out = printed_board();
  EXPECT_EQ(out, heading(1) + Dashes +
                     "|r|n|b|q|k|b|n|r|\n" + Dashes +
                     "|p|p|p|p| |p|p|p|\n" + Dashes +
                     "| | | | | | | | |\n" + Dashes +
                     "| | | | |p| | | |\n" + Dashes +
                     "| | | | |P| | | |\n" + Dashes +
                     "| | | | | | | | |\n" + Dashes +
                     "|P|P|P|P| |P|P|P|\n" + Dashes +
                     "|R|N|B|Q|K|B|N|R|\n" + Dashes);
  // The King moves like a knight here: K appears on f3 and e1 empties, while the N on g1 stays.
  play(White, "e1f3");
  out = printed_board();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Move No:2\n");
  EXPECT_NE(out.find("| | | | | |K| | |\n"), std::string::npos);
  EXPECT_NE(out.find("|R|N|B|Q| |B|N|R|\n"), std::string::npos);
}

TEST(PrintBoard, PromotedPieceShowsItsNewType) {
  testing::setup("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  // The promotion letter is m, but the diagram shows the piece as N, in upper case for White.
  play(White, "b7b8m");
  const std::string out = printed_board();
  EXPECT_NE(out.find(Dashes + "| |N| | |k| | | |\n"), std::string::npos) << out;
}

TEST(PrintBoard, NothingInXboardMode) {
  testing::reset_engine();
  xboard_mode = 1;
  EXPECT_EQ(printed_board(), "");
  play(White, "e2e4");
  EXPECT_EQ(printed_board(), "");
  // The mode is global; left at 1 it would silence the diagram for later tests in this process.
  xboard_mode = 0;
}

}  // namespace
}  // namespace tarvok
