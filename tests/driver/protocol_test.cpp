// Whole sessions with the real engine binary: the xboard handshake, console
// games with prompts and board diagrams, take-backs, game ends and draw
// claims, time and depth commands seen through the search, and bad input.
//
// The search's thinking lines, the hash line of the board and the nodes
// counts depend on the random numbers, which are seeded from the clock: only
// their form is checked, or positions are chosen where the outcome is forced.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/input.h"
#include "driver/game_loop.h"
#include "driver/transcript.h"
#include "movegen/generate.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::run_engine;
using testing::Transcript;
using Lines = std::vector<std::string>;

const std::string Prompt = "Tarvok: enter move >";
const std::string FeatureLine =
    "feature colors=1 myname=\"Tarvok KM 2.6g\" time=1 pause=0 ping=1 sigint=0 sigterm=0 name=1 reuse=0 "
    "variants=\"knightmate\" done=1";
// The play style option, declared before the other features.
const std::string StyleFeatureLine = "feature option=\"Style -combo *Classic /// Strong\"";
const Lines Banner = {"Tarvok KM 2.6g by Corwent", "Winboard & Knightmate variant support", "[Dalmire 28-05-08]", ""};
const std::string StartPosition = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";
const std::string NoTakeBack = "Error (no move to take back): the game has no earlier move";

const std::regex ThinkingLine(R"(^(\d+) (-?\d+) (\d+) (\d+) ((?:[a-h][1-8][a-h][1-8] )*)$)");
const std::regex ExitLine(R"(^Exit move = (\d+)\.(\d+)$)");
const std::regex HashLine(R"(^Trans Table = \d+ Board Hash = -?\d+$)");
const std::regex NodesLine(R"(^Nodes = (\d+) Hits = (\d+) Adds = (\d+)$)");
const std::regex NodesPerSecondLine(R"(^Nodes per second = (\d+)$)");
const std::regex MoveLine(R"(^move ([a-h][1-8][a-h][1-8][MBRQ]?)$)");

// The console output cut at the prompts: entry 0 is what came before the
// first prompt, entry i what followed the i-th prompt, which is the answer
// to input line i together with any engine turn that came after it.
std::vector<Lines> answers(const Transcript& t) {
  std::vector<Lines> parts(1);
  for (const std::string& line : t.lines()) {
    if (line == Prompt) parts.emplace_back();
    else parts.back().push_back(line);
  }
  return parts;
}

bool contains(const Lines& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

int count_of(const Lines& lines, const std::string& wanted) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), wanted));
}

bool any_starts_with(const Lines& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Whether `wanted` appears in `lines` as consecutive lines.
bool has_run(const Lines& lines, const Lines& wanted) {
  return std::search(lines.begin(), lines.end(), wanted.begin(), wanted.end()) != lines.end();
}

std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  |" + line + "\n";
  return text;
}

// The moves the engine announced with "move ...".
Lines engine_moves(const Lines& lines) {
  Lines moves;
  std::smatch m;
  for (const std::string& line : lines)
    if (std::regex_match(line, m, MoveLine)) moves.push_back(m[1]);
  return moves;
}

struct Thinking {
  int depth;
  int score;
};

std::vector<Thinking> thinking_lines(const Lines& lines) {
  std::vector<Thinking> found;
  std::smatch m;
  for (const std::string& line : lines)
    if (std::regex_match(line, m, ThinkingLine)) found.push_back({std::stoi(m[1]), std::stoi(m[2])});
  return found;
}

std::string exit_line(const Lines& lines) {
  for (const std::string& line : lines)
    if (std::regex_match(line, ExitLine)) return line;
  return "";
}

// One board diagram: the heading, the hash line, and the eight rank rows from rank 8 down.
struct Diagram {
  std::string heading;
  std::string hash_line;
  Lines ranks;
};

const std::string Dashes = "-----------------";

// Every diagram in `lines`; a diagram whose frame is broken fails the test.
std::vector<Diagram> diagrams(const Lines& lines) {
  std::vector<Diagram> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Move No:", 0) != 0) continue;
    Diagram d;
    d.heading = lines[i];
    EXPECT_LE(i + 19, lines.size()) << "diagram cut short\n" << joined(lines);
    if (i + 19 > lines.size()) break;
    d.hash_line = lines[i + 1];
    EXPECT_TRUE(std::regex_match(d.hash_line, HashLine)) << d.hash_line;
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(lines[i + 2 + 2 * r], Dashes);
      d.ranks.push_back(lines[i + 3 + 2 * r]);
    }
    EXPECT_EQ(lines[i + 18], Dashes);
    found.push_back(d);
    i += 18;
  }
  return found;
}

// The rank rows a diagram shows for the board part of a FEN (the Mann shows as N).
Lines rows_of(const std::string& fen) {
  Lines rows;
  std::string row = "|";
  for (char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') {
      rows.push_back(row);
      row = "|";
    } else if (c >= '1' && c <= '8') {
      for (int k = 0; k < c - '0'; ++k) row += " |";
    } else {
      row += (c == 'm' ? 'n' : c == 'M' ? 'N' : c);
      row += '|';
    }
  }
  rows.push_back(row);
  return rows;
}

// A text board for following simple moves (no castling, en passant or promotion).
struct TextBoard {
  Lines rows;  // rows[0] is rank 8, cells at 1, 3, ..., 15
  explicit TextBoard(const std::string& fen) : rows(rows_of(fen)) {}
  char& at(const std::string& square) { return rows[7 - (square[1] - '1')][1 + 2 * (square[0] - 'a')]; }
  void play(const std::string& move) {
    at(move.substr(2, 2)) = at(move.substr(0, 2));
    at(move.substr(0, 2)) = ' ';
  }
};

std::set<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::set<std::string> words;
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

const std::set<std::string> WhiteStartMoves = {"e1d3", "e1f3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                               "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
const std::set<std::string> BlackRepliesToE4 = {"e8d6", "e8f6", "a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                                "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5"};

// ---------------------------------------------------------------------------
// The harness itself: a session that never ends is killed, not waited for.

TEST(TranscriptHarness, KillsAnEngineThatOutlivesItsTimeLimit) {
  // Depth 40 from the start position takes far longer than a second.
  const Transcript t = run_engine("sd 40\ngo\n", {}, 1.0);
  EXPECT_TRUE(t.timed_out) << t.describe();
  EXPECT_EQ(t.signal, SIGKILL);
  EXPECT_FALSE(t.clean_exit());
  EXPECT_FALSE(thinking_lines(t.lines()).empty()) << "what it wrote before is kept";
}

// ---------------------------------------------------------------------------
// xboard protocol

TEST(XboardSession, HandshakeWritesExactlyTheFeatureLines) {
  for (const char* version : {"2", "1"}) {
    const Transcript t = run_engine(std::string("xboard\nprotover ") + version + "\nping 3\n");
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    Lines expected = Banner;
    expected.insert(expected.end(), {Prompt, "feature done=0", "", StyleFeatureLine,
                                     "feature option=\"Evaluation -combo *Network /// Hand\"",
                                     "feature option=\"EvalFile -file \"",
                                     "feature option=\"Clear Hash -button\"",
                                     "feature option=\"MultiPV -spin 1 1 500\"", "feature option=\"Skill Level -spin 20 0 20\"",
                                     "feature option=\"UCI_LimitStrength -check 0\"",
                                     "feature option=\"UCI_Elo -spin 1500 1190 2900\"", "feature setboard=1 analyze=1 exclude=1", "feature memory=1 smp=1", "feature egt=\"tarvok\"", FeatureLine, "", "pong 3",
                                     ""});
    EXPECT_EQ(t.lines(), expected) << "protover " << version;
  }
}

TEST(XboardSession, InterfaceChatterIsPassedOverAndTheEngineStillPlays) {
  // What xboard 4.9 sends around the start of a game, then a move to answer.
  const Transcript t = run_engine(
      "xboard\nprotover 2\naccepted setboard\naccepted colors\naccepted myname\naccepted done\nrejected foo\n"
      "new\nrandom\nvariant knightmate\nlevel 0 0:20 0\npost\nhard\neasy\ncomputer\nname Fairy-Max 5.0b\n"
      "nopost\nfoo bar\notim 2000\nping 7\ntime 0\notim 3000\ne2e4\nping 8\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const Lines lines = t.lines();
  const auto feature = std::find(lines.begin(), lines.end(), FeatureLine);
  ASSERT_NE(feature, lines.end());
  const auto pong = std::find(feature, lines.end(), "pong 7");
  ASSERT_NE(pong, lines.end()) << t.describe();
  // Only the answers to hard and easy, in their order, come between the empty prompt lines.
  Lines answered;
  for (auto it = feature + 1; it != pong; ++it)
    if (!it->empty()) answered.push_back(*it);
  EXPECT_EQ(answered, (Lines{"hard (ponder not implemented)", "easy (ponder off)"})) << t.describe();
  EXPECT_FALSE(any_starts_with(lines, "Error")) << t.describe();
  EXPECT_FALSE(any_starts_with(lines, "Move No:")) << "no diagrams in xboard mode";

  // time 0 leaves no time: the search stops after depth 1.
  const Lines after(pong, lines.end());
  const std::vector<Thinking> thinking = thinking_lines(after);
  ASSERT_EQ(thinking.size(), 1u) << t.describe();
  EXPECT_EQ(thinking[0].depth, 1);
  EXPECT_EQ(exit_line(after), "Exit move = 2.18");
  const Lines moves = engine_moves(after);
  ASSERT_EQ(moves.size(), 1u) << t.describe();
  EXPECT_TRUE(BlackRepliesToE4.count(moves[0])) << moves[0];
  EXPECT_TRUE(has_run(after, {"", "move " + moves[0]})) << "the move line follows an empty line";
  EXPECT_EQ(lines.end()[-2], "pong 8");
}

TEST(XboardSession, BadInputGetsNoErrorLines) {
  const Transcript t = run_engine(
      "xboard\nfoo bar\nE2E4\ne2e5\nundo\nremove\nperft\nperft 99\nsetboard foo\nsetboard\nforce\ne2e4\nping 4\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const Lines lines = t.lines();
  EXPECT_FALSE(any_starts_with(lines, "Error")) << t.describe();
  EXPECT_FALSE(any_starts_with(lines, "Move No:")) << t.describe();
  EXPECT_EQ(count_of(lines, "tellusererror Illegal position"), 2) << t.describe();
  EXPECT_TRUE(engine_moves(lines).empty());
  EXPECT_TRUE(contains(lines, "pong 4"));
}

TEST(XboardSession, CastlingStaysWhenASecondRookLeavesTheCornerFile) {
  // Another Rook on the a- or h-file moves away; King and corner Rook stay at
  // home, so the interface's castling is legal, and the Rook moves after it
  // stand where castling put it.
  struct Case {
    const char* fen;
    const char* moves;
  };
  const Case cases[] = {
      {"4k3/8/8/8/R7/8/8/R3K3 w Q - 0 1", "a4b4\ne8g7\ne1c1\ng7e6\nd1d5\n"},
      {"4k3/8/8/7R/8/8/8/4K2R w K - 0 1", "h5g5\ne8c7\ne1g1\nc7e6\nf1f5\n"},
      {"4k2r/7r/8/8/8/8/8/4K3 b k - 0 1", "h7h6\ne1g2\ne8g8\ng2e3\nf8f4\n"},
  };
  for (const Case& c : cases) {
    const Transcript t = run_engine(std::string("xboard\nprotover 2\nforce\nsetboard ") + c.fen + "\n" + c.moves + "ping 2\n");
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    EXPECT_FALSE(any_starts_with(lines, "Illegal move")) << c.fen << "\n" << t.describe();
    EXPECT_TRUE(contains(lines, "pong 2")) << t.describe();
  }
}

// ---------------------------------------------------------------------------
// Console play

TEST(ConsoleSession, UserMoveThenEngineAnswerWithBoardsAndStatistics) {
  const Transcript t = run_engine("e2e4\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 3u) << t.describe();
  EXPECT_EQ(parts[0], Banner);
  EXPECT_TRUE(parts[2].empty()) << joined(parts[2]);

  const Lines& turn = parts[1];
  const std::vector<Diagram> boards = diagrams(turn);
  ASSERT_EQ(boards.size(), 3u) << joined(turn);
  TextBoard board(StartPosition);
  board.play("e2e4");
  // After the user's move, and again at the start of the engine's turn.
  for (int i : {0, 1}) {
    EXPECT_EQ(boards[i].heading, "Move No:1");
    EXPECT_EQ(boards[i].ranks, board.rows);
  }
  EXPECT_EQ(boards[0].hash_line, boards[1].hash_line);
  EXPECT_EQ(turn.front(), "Move No:1") << "the diagram comes first";

  // The default search: depth 4 and no time limit, so every root move of the last iteration.
  const std::vector<Thinking> thinking = thinking_lines(turn);
  ASSERT_FALSE(thinking.empty());
  EXPECT_EQ(thinking.front().depth, 1);
  EXPECT_EQ(thinking.back().depth, 4);
  for (std::size_t i = 1; i < thinking.size(); ++i) EXPECT_GE(thinking[i].depth, thinking[i - 1].depth);
  EXPECT_EQ(exit_line(turn), "Exit move = 5.18");

  const Lines moves = engine_moves(turn);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(BlackRepliesToE4.count(moves[0])) << moves[0];
  const auto move_at = std::find(turn.begin(), turn.end(), "move " + moves[0]);
  ASSERT_NE(move_at, turn.begin());
  EXPECT_EQ(move_at[-1], "");
  EXPECT_EQ(move_at[-2], exit_line(turn));
  std::smatch nodes, rate;
  ASSERT_TRUE(std::regex_match(move_at[1], nodes, NodesLine)) << move_at[1];
  ASSERT_TRUE(std::regex_match(move_at[2], rate, NodesPerSecondLine)) << move_at[2];
  // A move found within a second divides by 1.
  EXPECT_EQ(std::stoll(rate[1]), std::stoll(nodes[1]) + std::stoll(nodes[2]));

  board.play(moves[0]);
  EXPECT_EQ(boards[2].heading, "Move No:1");
  EXPECT_EQ(boards[2].ranks, board.rows);
  EXPECT_EQ(move_at[3], "Move No:1");
}

TEST(ConsoleSession, WordsThatAreNoMoveGetAnErrorLineNamingTheWord) {
  struct Case {
    const char* input;
    Lines answer;
  };
  const std::vector<Case> cases = {
      {"foo bar", {"Error (unknown command): foo"}},
      {"", {}},
      {"   \t ", {}},
      {"E2E4", {"Error (unknown command): E2E4"}},
      {"e2", {"Error (unknown command): e2"}},
      {"e2e5", {"Error (unknown command): e2e5"}},
      {"e9e4", {"Error (unknown command): e9e4"}},
      {"e7e5", {"Error (unknown command): e7e5"}},  // Black's move, White to move
      {"perft 0", {"Error (perft depth must be 1 to 7): perft"}},
  };
  std::string input;
  for (const Case& c : cases) input += std::string(c.input) + "\n";
  const Transcript t = run_engine(input);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), cases.size() + 2) << t.describe();
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(parts[i + 1], cases[i].answer) << '"' << cases[i].input << '"';
}

TEST(ConsoleSession, EasyAndHardSayThatTheEngineDoesNotPonder) {
  const Transcript t = run_engine("easy\nhard\nquit\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::string prompt = Prompt + "\n";
  EXPECT_NE(t.output.find(prompt + "easy (ponder off)\n" + prompt + "hard (ponder not implemented)\n" + prompt),
            std::string::npos)
      << t.describe();
}

TEST(ConsoleSession, OnlyTheFirstFourCharactersMakeTheMove) {
  const Transcript t = run_engine("force\ne2e4xyz\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 4u) << t.describe();
  const std::vector<Diagram> boards = diagrams(parts[2]);
  ASSERT_EQ(boards.size(), 1u) << joined(parts[2]);
  TextBoard board(StartPosition);
  board.play("e2e4");
  EXPECT_EQ(boards[0].ranks, board.rows);
  EXPECT_FALSE(any_starts_with(parts[2], "Error"));
}

TEST(ConsoleSession, ListWritesTheLegalMoves) {
  const Transcript t = run_engine("list\nforce\nsetboard k7/8/3Q4/8/8/8/8/7K b - - 0 1\nlist\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 6u) << t.describe();
  ASSERT_EQ(parts[1].size(), 2u) << joined(parts[1]);
  EXPECT_EQ(parts[1][0], "");
  EXPECT_EQ(words_of(parts[1][1]), WhiteStartMoves);
  EXPECT_EQ(parts[1][1].back(), ' ') << "every move is followed by a blank";
  // The set-up position is shown; Black is stalemated, so the list is empty.
  const std::vector<Diagram> boards = diagrams(parts[3]);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0].ranks, rows_of("k7/8/3Q4/8/8/8/8/7K"));
  EXPECT_EQ(parts[4], (Lines{"", ""}));
}

TEST(ConsoleSession, UndoTakesBackTheEngineAnswerAndGoHandsTheMoveBack) {
  const Transcript t = run_engine("sd 2\ne2e4\nundo\ne7e5\ngo\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 7u) << t.describe();
  EXPECT_TRUE(parts[1].empty()) << "sd writes nothing";

  const std::vector<Diagram> after_e4 = diagrams(parts[2]);
  ASSERT_EQ(after_e4.size(), 3u);
  ASSERT_EQ(engine_moves(parts[2]).size(), 1u);

  // undo: one diagram, the position after e2e4 again, keys and all.
  const std::vector<Diagram> undone = diagrams(parts[3]);
  ASSERT_EQ(undone.size(), 1u) << joined(parts[3]);
  EXPECT_EQ(undone[0].heading, "Move No:1");
  EXPECT_EQ(undone[0].ranks, after_e4[0].ranks);
  EXPECT_EQ(undone[0].hash_line, after_e4[0].hash_line);
  EXPECT_EQ(parts[3].size(), 19u) << joined(parts[3]);

  // Black is to move and the engine is in force mode: e7e5 is taken from input and not answered.
  TextBoard board(StartPosition);
  board.play("e2e4");
  board.play("e7e5");
  const std::vector<Diagram> after_e5 = diagrams(parts[4]);
  ASSERT_EQ(after_e5.size(), 1u) << joined(parts[4]);
  EXPECT_EQ(after_e5[0].ranks, board.rows);
  EXPECT_TRUE(engine_moves(parts[4]).empty());
  EXPECT_TRUE(thinking_lines(parts[4]).empty());

  // go: the engine plays the side to move, White.
  const Lines moves = engine_moves(parts[5]);
  ASSERT_EQ(moves.size(), 1u) << joined(parts[5]);
  const char mover = board.at(moves[0].substr(0, 2));
  EXPECT_TRUE(mover >= 'A' && mover <= 'Z') << moves[0];
  EXPECT_EQ(exit_line(parts[5]).substr(0, 14), "Exit move = 3.");
}

TEST(ConsoleSession, TakeBackWithoutAMoveOfThisGameChangesNothing) {
  struct Case {
    std::string input;       // ends with the refused take-back
    std::string listed;      // a move the list must then hold
    std::string not_listed;  // and one it must not
  };
  const std::vector<Case> cases = {
      {"undo\n", "e2e4", "e7e5"},
      {"back\n", "e2e4", "e7e5"},
      {"remove\n", "e2e4", "e7e5"},
      {"force\ne2e4\nremove\n", "e7e5", "e2e4"},
      // new: the move of the earlier game is not taken back.
      {"force\ne2e4\nnew\nundo\n", "e2e4", "e7e5"},
      {"force\ne2e4\ne7e5\nnew\nremove\n", "e2e4", "e7e5"},
      // A set-up position has no earlier move either, whatever its move number says.
      {"force\ne2e4\nsetboard rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 10\nundo\n", "e2e4", "e7e5"},
      {"force\ne2e4\nsetboard rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 10\ne2e4\nremove\n", "e7e5",
       "e2e4"},
  };
  for (const Case& c : cases) {
    const Transcript t = run_engine(c.input + "list\n");
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const std::vector<Lines> parts = answers(t);
    ASSERT_GE(parts.size(), 3u) << t.describe();
    const Lines& refused = parts[parts.size() - 3];
    EXPECT_EQ(refused, Lines{NoTakeBack}) << c.input;
    const Lines& listed = parts[parts.size() - 2];
    ASSERT_EQ(listed.size(), 2u) << c.input << joined(listed);
    EXPECT_TRUE(words_of(listed[1]).count(c.listed)) << c.input;
    EXPECT_FALSE(words_of(listed[1]).count(c.not_listed)) << c.input;
  }
}

TEST(ConsoleSession, NewInTheMiddleOfAGameStartsAgain) {
  const Transcript t = run_engine("sd 1\nforce\ne2e4\ne7e5\nnew\ne2e4\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 8u) << t.describe();
  EXPECT_TRUE(parts[5].empty()) << joined(parts[5]);
  // The second e2e4 is matched against the start position, and the engine (Black) answers.
  const Lines& turn = parts[6];
  const std::vector<Diagram> boards = diagrams(turn);
  ASSERT_EQ(boards.size(), 3u) << joined(turn);
  TextBoard board(StartPosition);
  board.play("e2e4");
  EXPECT_EQ(boards[0].heading, "Move No:1");
  EXPECT_EQ(boards[0].ranks, board.rows);
  const Lines moves = engine_moves(turn);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(BlackRepliesToE4.count(moves[0])) << moves[0];
  EXPECT_EQ(exit_line(turn), "Exit move = 2.18");
}

TEST(ConsoleSession, EngineWritesItsPromotionWithThePieceLetter) {
  // The Queen wins at once; a mate is found at depth 2.
  const Transcript t = run_engine("xboard\nsetboard k7/4P3/8/8/8/8/8/7K w - - 0 1\ngo\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  EXPECT_EQ(engine_moves(t.lines()), Lines{"e7e8Q"}) << t.describe();
}

TEST(ConsoleSession, TypedPromotionTakesThePieceNamedByTheFifthCharacter) {
  struct Case {
    const char* move;
    char shown;
  };
  const std::vector<Case> cases = {
      {"e7e8", 'Q'},  {"e7e8q", 'Q'}, {"e7e8Q", 'Q'}, {"e7e8M", 'N'}, {"e7e8m", 'N'}, {"e7e8n", 'N'},
      {"e7e8N", 'N'}, {"e7e8r", 'R'}, {"e7e8R", 'R'}, {"e7e8b", 'B'}, {"e7e8B", 'B'}, {"e7e8x", 'Q'},
      {"e7e82", 'N'}, {"e7e83", 'B'}, {"e7e84", 'R'}, {"e7e85", 'Q'}, {"e7e86", 'Q'},
  };
  const std::string fen = "k7/4P3/8/8/8/8/8/7K w - - 0 1";
  std::string input = "force\nsetboard " + fen + "\n";
  for (const Case& c : cases) input += std::string(c.move) + "\nundo\n";
  const Transcript t = run_engine(input);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 2 * cases.size() + 4) << t.describe();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Lines& played = parts[3 + 2 * i];
    const std::vector<Diagram> boards = diagrams(played);
    ASSERT_EQ(boards.size(), 1u) << cases[i].move << joined(played);
    EXPECT_EQ(boards[0].ranks[0], std::string("|k| | | |") + cases[i].shown + "| | | |") << cases[i].move;
    EXPECT_EQ(boards[0].ranks[1], "| | | | | | | | |") << cases[i].move;
    // undo puts the pawn back.
    const std::vector<Diagram> undone = diagrams(parts[4 + 2 * i]);
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].ranks, rows_of(fen)) << cases[i].move;
  }
}

TEST(ConsoleSession, SetboardLoadsAPositionAndABadOneKeepsThePrevious) {
  const std::string good = "k7/4P3/8/8/8/8/8/7K w - - 0 1";
  const std::vector<std::string> bad = {
      "",
      "foo",
      "8/8/8/8/8/8/8/8 w - - 0 1",                                  // no Kings
      "k7/8/8/8/8/8/8/Q6K w - - 0 1",                               // the side not to move is in check
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR x KQkq - 0 1",   // no such side
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR/8 w KQkq - 0 1",  // nine ranks
  };
  for (const bool xboard : {false, true}) {
    std::string input = xboard ? "xboard\nforce\n" : "force\n";
    input += "setboard " + good + "\nlist\n";
    for (const std::string& fen : bad) input += "setboard " + fen + "\nlist\n";
    const Transcript t = run_engine(input);
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    if (xboard) {
      EXPECT_EQ(count_of(lines, "tellusererror Illegal position"), static_cast<int>(bad.size())) << t.describe();
      EXPECT_FALSE(any_starts_with(lines, "Error"));
      EXPECT_FALSE(any_starts_with(lines, "Move No:"));
    } else {
      const std::vector<Lines> parts = answers(t);
      ASSERT_EQ(parts.size(), 2 * bad.size() + 5) << t.describe();
      const std::vector<Diagram> boards = diagrams(parts[2]);
      ASSERT_EQ(boards.size(), 1u);
      EXPECT_EQ(boards[0].ranks, rows_of(good));
      for (std::size_t i = 0; i < bad.size(); ++i) {
        const Lines& answer = parts[4 + 2 * i];
        ASSERT_EQ(answer.size(), 1u) << bad[i] << joined(answer);
        EXPECT_EQ(answer[0].rfind("Error (illegal position): ", 0), 0u) << answer[0];
      }
    }
    // Every list after a refused position is the list of the good one: e7e8 four times and two King leaps.
    const std::multiset<std::string> expected = {"e7e8", "e7e8", "e7e8", "e7e8", "h1f2", "h1g3"};
    int lists = 0;
    for (const std::string& line : lines) {
      std::istringstream in(line);
      const std::multiset<std::string> words{std::istream_iterator<std::string>(in), {}};
      if (words.count("h1f2") == 0) continue;
      ++lists;
      EXPECT_EQ(words, expected) << "xboard " << xboard << ": " << line;
    }
    EXPECT_EQ(lists, static_cast<int>(bad.size()) + 1) << t.describe();
  }
}

TEST(ConsoleSession, SetboardEndsAFinishedGame) {
  const std::string fen = "k7/8/8/8/8/8/8/3Q3K w - - 0 1";
  const Transcript t = run_engine("xboard\nforce\nsetboard " + fen + "\nd1d8\nsetboard " + fen + "\ngo\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const Lines lines = t.lines();
  EXPECT_EQ(count_of(lines, "computer mates"), 2) << t.describe();
  EXPECT_EQ(engine_moves(lines).size(), 1u);
}

TEST(ConsoleSession, RemoveTakesBackTheLastMovePair) {
  const Transcript t = run_engine("sd 1\ne2e4\nremove\ne2e4\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 6u) << t.describe();
  const std::vector<Diagram> first = diagrams(parts[2]);
  ASSERT_EQ(first.size(), 3u);
  const std::vector<Diagram> removed = diagrams(parts[3]);
  ASSERT_EQ(removed.size(), 2u) << joined(parts[3]);
  EXPECT_EQ(removed[0].ranks, first[0].ranks);
  EXPECT_EQ(removed[0].hash_line, first[0].hash_line);
  EXPECT_EQ(removed[1].heading, "Move No:0");
  EXPECT_EQ(removed[1].ranks, rows_of(StartPosition));
  EXPECT_TRUE(engine_moves(parts[3]).empty());
  // White is to move again and the engine still plays Black.
  ASSERT_EQ(engine_moves(parts[4]).size(), 1u) << joined(parts[4]);
  EXPECT_TRUE(BlackRepliesToE4.count(engine_moves(parts[4])[0]));
}

// ---------------------------------------------------------------------------
// Search limits seen through the search

TEST(SearchLimitSession, DepthAndTimeCommandsBoundTheSearch) {
  // White mates in two; the search sees it from depth 2 on, so a search
  // stopped after depth 1 shows one thinking line and no mate score.
  const std::string mate_in_two = "k7/8/8/8/8/8/8/5Q1K w - - 0 1";
  struct Case {
    const char* commands;
    bool finds_mate;
  };
  const std::vector<Case> cases = {
      {"set_depth 0", false}, {"sd 0", false},     {"sd -3", false},       {"sd 1", false},
      {"sd 2", true},         {"sd 40", true},     {"set_depth 40", true}, {"st 0", false},
      {"st 10", true},        {"st -1", false},    {"time 3928", true},    {"time 30000", true},
      {"time -5", false},     {"time 0", false},   {"time 99999999999", true},
      {"level 0 0:20 0", false}, {"level 40 200000 0", true},
      // time without a number scales the previous budget again: 1 second becomes 0 ms.
      {"st 1\ntime", false},
      // sd puts the long budget back.
      {"time 3928\nsd 3", true},
  };
  for (const Case& c : cases) {
    const Transcript t = run_engine(std::string(c.commands) + "\nsetboard " + mate_in_two + "\ngo\n");
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    const std::vector<Thinking> thinking = thinking_lines(lines);
    ASSERT_FALSE(thinking.empty()) << c.commands << t.describe();
    if (c.finds_mate) {
      EXPECT_EQ(thinking.back().score, 10000) << c.commands;
      EXPECT_EQ(thinking.back().depth, 2) << c.commands;
    } else {
      EXPECT_EQ(thinking.size(), 1u) << c.commands << t.describe();
      EXPECT_EQ(thinking.back().depth, 1) << c.commands;
      EXPECT_NE(thinking.back().score, 10000) << c.commands;
    }
    EXPECT_EQ(exit_line(lines), "Exit move = 2.22") << c.commands;
    EXPECT_EQ(engine_moves(lines).size(), 1u) << c.commands;
  }
}

TEST(SearchLimitSession, DepthLimitShowsInTheExitLine) {
  struct Case {
    const char* commands;
    const char* exit;
  };
  const std::vector<Case> cases = {
      {"", "Exit move = 5.18"},             {"sd 3", "Exit move = 4.18"},
      {"set_depth 2", "Exit move = 3.18"},  {"set_depth 0", "Exit move = 2.18"},
      {"level 0 0:20 0", "Exit move = 2.18"}, {"st 10\nsd 3", "Exit move = 4.18"},
  };
  for (const Case& c : cases) {
    const Transcript t = run_engine(std::string(c.commands) + "\ngo\n");
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    EXPECT_EQ(exit_line(t.lines()), c.exit) << c.commands << t.describe();
    const Lines moves = engine_moves(t.lines());
    ASSERT_EQ(moves.size(), 1u) << c.commands;
    EXPECT_TRUE(WhiteStartMoves.count(moves[0])) << moves[0];
  }
}

// ---------------------------------------------------------------------------
// Game end and draw claims

TEST(GameEndSession, MateAndStalemateAreAnnouncedAndEndThePlay) {
  const std::string queen = "k7/8/8/8/8/8/8/3Q3K w - - 0 1";
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string input;  // a session that ends the game
    Lines announced;    // consecutive lines, in this order
    Lines absent;       // lines that must not appear
  };
  const std::vector<Case> cases = {
      {"user mates", {}, "force\nsetboard " + queen + "\nd1d8\n", {"computer mates"}, {"1-0 {White mates}", "draw"}},
      {"user mates, xboard", {}, "xboard\nforce\nsetboard " + queen + "\nd1d8\n",
       {"computer mates", "1-0 {White mates}"}, {"draw"}},
      {"engine mates as White", {}, "xboard\nsetboard " + queen + "\ngo\n", {"computer mates", "1-0 {White mates}"}, {}},
      {"engine mates as Black", {}, "xboard\nsetboard 3q3k/8/8/8/8/8/8/K7 b - - 0 1\ngo\n",
       {"computer mates", "0-1 {Black mates}"}, {}},
      {"stalemate", {}, "force\nsetboard " + queen + "\nd1d6\n", {"draw"}, {"computer mates", "1/2-1/2 {Stalemate}"}},
      {"stalemate, xboard", {}, "xboard\nforce\nsetboard " + queen + "\nd1d6\n", {"draw", "1/2-1/2 {Stalemate}"}, {}},
      {"stalemate without claims", {"-d"}, "force\nsetboard " + queen + "\nd1d6\n", {}, {"draw", "1/2-1/2 {Stalemate}"}},
      {"stalemate without claims, xboard", {"-d"}, "xboard\nforce\nsetboard " + queen + "\nd1d6\n",
       {"1/2-1/2 {Stalemate}"}, {"draw"}},
      // A mate that also completes 100 plies without a capture or pawn move:
      // the claim follows, but xboard, which has its result, is offered no draw.
      {"mate on the hundredth ply", {}, "force\nsetboard k7/8/8/8/8/8/8/3Q3K w - - 99 60\nd1d8\n",
       {"computer mates", "Claim a draw! - 50 moves rule", "draw"}, {"1/2-1/2 {50 move rule}"}},
      {"mate on the hundredth ply, xboard", {}, "xboard\nforce\nsetboard k7/8/8/8/8/8/8/3Q3K w - - 99 60\nd1d8\n",
       {"computer mates", "1-0 {White mates}", "Claim a draw! - 50 moves rule"}, {"draw", "1/2-1/2 {50 move rule}"}},
      {"engine mates on the hundredth ply, xboard", {}, "xboard\nsetboard k7/8/8/P3B3/8/8/8/4K2R w - - 99 80\nst 1\ngo\n",
       {"computer mates", "1-0 {White mates}", "Claim a draw! - 50 moves rule"}, {"draw", "1/2-1/2 {50 move rule}"}},
      {"stalemate on the hundredth ply, xboard", {}, "xboard\nforce\nsetboard k7/8/8/8/8/8/8/3Q3K w - - 99 60\nd1d6\n",
       {"draw", "1/2-1/2 {Stalemate}", "Claim a draw! - 50 moves rule"}, {"1/2-1/2 {50 move rule}"}},
      // The strong style claims nothing after the game has ended on the board.
      {"strong mate on the hundredth ply", {"--style=strong"}, "xboard\nsetboard k7/8/8/P3B3/8/8/8/4K2R w - - 99 80\nst 1\ngo\n",
       {"computer mates", "1-0 {White mates}"}, {"Claim a draw! - 50 moves rule", "draw"}},
      {"strong stalemate on the hundredth ply", {"--style=strong"}, "force\nsetboard k7/8/8/8/8/8/8/3Q3K w - - 99 60\nd1d6\n",
       {"draw"}, {"Claim a draw! - 50 moves rule"}},
  };
  for (const Case& c : cases) {
    // After the end a go finds no move to play, and input is read on.
    const Transcript t = run_engine(c.input + "go\nping 5\n", c.options);
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    EXPECT_TRUE(c.announced.empty() || has_run(lines, c.announced)) << c.name << t.describe();
    for (const std::string& line : c.absent) EXPECT_FALSE(contains(lines, line)) << c.name << ": " << line;
    EXPECT_LE(engine_moves(lines).size(), 1u) << c.name;
    const auto ping = std::find(lines.begin(), lines.end(), "pong 5");
    ASSERT_NE(ping, lines.end()) << c.name << t.describe();
    const auto go_answer = std::find(lines.rbegin(), lines.rend(), c.announced.empty() ? Dashes : c.announced.back());
    EXPECT_TRUE(engine_moves(Lines(go_answer.base(), lines.end())).empty()) << c.name << ": no move after the end";
  }
}

// Quiet moves from `fen` (no capture, no pawn move) through positions that
// never repeat, ending where the side to move still has a move. Worked out
// with the engine's own move generator; the session under test only sees the
// moves as typed text.
Lines quiet_walk(const std::string& fen, int plies, const std::string& then = "") {
  int side = testing::setup(fen);
  Lines typed;
  std::set<std::string> seen;
  auto key = [](int to_move) {
    const std::string f = position_to_fen(to_move);
    return f.substr(0, f.find(' ', f.find(' ') + 1));
  };
  auto text = [](const Move& m) {
    std::string s;
    s += static_cast<char>('a' + m.from % 16);
    s += static_cast<char>('1' + m.from / 16);
    s += static_cast<char>('a' + m.to % 16);
    s += static_cast<char>('1' + m.to / 16);
    return s;
  };
  auto walk = [&](auto&& self, int mover, int left, std::vector<Move>& path) -> bool {
    MoveList list;
    list.last = -1;
    generate_moves(mover, list);
    if (left == 0) return list.last >= 0;
    for (int i = 0; i <= list.last; ++i) {
      const Move m = list.moves[i];
      if (m.captured_type != 0 || m.type == Pawn) continue;
      const GameStateBlock saved = GameState;
      make_move(mover, m);
      const std::string k = key(OpponentOf[mover]);
      bool found = false;
      if (seen.insert(k).second) {
        path.push_back(m);
        found = self(self, OpponentOf[mover], left - 1, path);
        if (!found) {
          path.pop_back();
          seen.erase(k);
        }
      }
      GameState = saved;
      unmake_move(mover, m);
      if (found) return true;
    }
    return false;
  };
  auto advance = [&](int count) {
    std::vector<Move> path;
    seen.insert(key(side));
    EXPECT_TRUE(walk(walk, side, count, path)) << "no quiet walk of " << count << " plies from " << fen;
    for (const Move& m : path) {
      make_move(side, m);
      side = OpponentOf[side];
      typed.push_back(text(m));
    }
  };
  advance(plies);
  if (!then.empty()) {
    // One irreversible move typed by the caller, then as many quiet plies again.
    MoveList list;
    list.last = -1;
    generate_moves(side, list);
    for (int i = 0; i <= list.last; ++i)
      if (text(list.moves[i]) == then.substr(0, 4)) {
        make_move(side, list.moves[i]);
        side = OpponentOf[side];
        typed.push_back(then);
        break;
      }
    EXPECT_EQ(typed.back(), then);
    seen.clear();
    advance(100);
  }
  testing::reset_engine();
  return typed;
}

TEST(GameEndSession, FiftyMoveRuleClaimsAtExactlyOneHundredPlies) {
  // 40 quiet plies, a pawn move, then 100 quiet plies: only the hundredth after the pawn move claims.
  const std::string fen = "rmb1kbmr/7p/8/8/8/8/P7/RMB1KBMR w - - 0 2";
  const Lines walk = quiet_walk(fen, 40, "a2a3");
  ASSERT_EQ(walk.size(), 141u);
  for (const bool xboard : {false, true}) {
    std::string input = std::string(xboard ? "xboard\n" : "") + "force\nsetboard " + fen + "\n";
    for (const std::string& move : walk) input += move + "\n";
    const Transcript t = run_engine(input + "go\nping 6\n");
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    EXPECT_EQ(count_of(lines, "Claim a draw! - 50 moves rule"), 1) << t.describe();
    EXPECT_FALSE(contains(lines, "Claim a draw! - 3 fold repetition"));
    if (xboard) {
      EXPECT_TRUE(has_run(lines, {"Claim a draw! - 50 moves rule", "draw", "1/2-1/2 {50 move rule}", ""}));
      EXPECT_EQ(lines.end()[-2], "pong 6");
    } else {
      const std::vector<Lines> parts = answers(t);
      ASSERT_EQ(parts.size(), walk.size() + 6) << t.describe();
      // parts[3] answers the first walked move; the claim comes with the last one.
      for (std::size_t i = 0; i + 1 < walk.size(); ++i)
        ASSERT_FALSE(contains(parts[3 + i], "draw")) << "ply " << i + 1 << " " << walk[i];
      const Lines& last = parts[3 + walk.size() - 1];
      ASSERT_GE(last.size(), 2u);
      EXPECT_EQ(Lines(last.end() - 2, last.end()), (Lines{"Claim a draw! - 50 moves rule", "draw"})) << joined(last);
    }
    EXPECT_TRUE(engine_moves(lines).empty()) << "the game is over: go plays nothing";
    EXPECT_TRUE(contains(lines, "pong 6"));
  }
}

TEST(GameEndSession, ThirdRepetitionClaimsAndTheSecondDoesNot) {
  // The Kings' first leaps end both sides' castling rights, so the start
  // board that the first trip comes back to counts as new. The board after
  // Black's first King leap (2... Kf6) is the first that the trips repeat:
  // its third time, in the third trip, claims.
  const std::string opening = "force\ne2e4\ne7e5\ne1f3\ne8f6\nf3e1\nf6e8\n";
  const std::string shuffle = "e1f3\ne8f6\nf3e1\nf6e8\n";
  const Transcript t = run_engine(opening + shuffle + shuffle);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 17u) << t.describe();
  for (int i = 1; i <= 12; ++i) EXPECT_FALSE(any_starts_with(parts[i], "Claim")) << "line " << i;
  const Lines& third = parts[13];
  ASSERT_EQ(diagrams(third).size(), 1u);
  EXPECT_EQ(Lines(third.end() - 2, third.end()), (Lines{"Claim a draw! - 3 fold repetition", "draw"})) << joined(third);

  // In xboard mode the claim is followed by the result.
  const Transcript x = run_engine("xboard\n" + opening + shuffle + shuffle + "go\nping 2\n");
  EXPECT_TRUE(x.clean_exit()) << x.describe();
  EXPECT_TRUE(has_run(x.lines(), {"Claim a draw! - 3 fold repetition", "draw", "1/2-1/2 {3-fold repetition}"}))
      << x.describe();
  EXPECT_TRUE(engine_moves(x.lines()).empty());

  // Without draw claims nothing is said, and play goes on.
  const Transcript quiet = run_engine(opening + shuffle + shuffle + shuffle + "sd 1\ngo\n", {"-d"});
  EXPECT_TRUE(quiet.clean_exit()) << quiet.describe();
  EXPECT_FALSE(any_starts_with(quiet.lines(), "Claim")) << quiet.describe();
  EXPECT_FALSE(contains(quiet.lines(), "draw"));
  EXPECT_EQ(engine_moves(quiet.lines()).size(), 1u);
}

TEST(GameEndSession, RepetitionsWithOtherCastlingRightsDoNotCount) {
  // From a game under cutechess-cli: after 6. Bg3 Black may still castle; the
  // King's leaps 6... Kg7 7. Qh6+ Ke8 8. Qh5 and 9... Kg7 10. Qh6+ Ke8 11. Qh5
  // bring the board back twice, but without Black's rights, so there is no
  // claim. The King's third arrival on g7 is a real third repetition.
  const std::string game =
      "xboard\nforce\nd2d4\nd7d5\nc1f4\nf7f6\ne2e3\ng8f7\nf1d3\ng7g5\nd1h5\nc8e6\nf4g3\n"
      "e8g7\nh5h6\ng7e8\nh6h5\ne8g7\nh5h6\ng7e8\nh6h5\nping 1\ne8g7\nping 2\n";
  const Transcript t = run_engine(game);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const Lines lines = t.lines();
  const auto pong1 = std::find(lines.begin(), lines.end(), "pong 1");
  const auto pong2 = std::find(lines.begin(), lines.end(), "pong 2");
  ASSERT_NE(pong2, lines.end()) << t.describe();
  EXPECT_EQ(std::find(lines.begin(), pong1, "1/2-1/2 {3-fold repetition}"), pong1) << t.describe();
  EXPECT_NE(std::find(pong1, pong2, "1/2-1/2 {3-fold repetition}"), pong2) << t.describe();
}

TEST(GameEndSession, RepetitionsWithTheOtherSideToMoveDoNotCount) {
  // The Bishop goes round in three moves, so the board after 2. e4 e5 comes
  // back with Black to move; only the third time with Black to move claims.
  const std::string bishop_round = "force\ne2e4\ne7e5\nf1e2\ne8f6\ne2d3\nf6e8\nd3f1\n";
  const std::string back_and_forth = "e8f6\nf1e2\nf6e8\ne2f1\n";
  const Transcript t = run_engine(bishop_round + back_and_forth + back_and_forth);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const std::vector<Lines> parts = answers(t);
  ASSERT_EQ(parts.size(), 18u) << t.describe();
  // parts[12] shows that board for the third time, the second with Black to move; parts[16] the third.
  for (int i = 1; i <= 15; ++i) EXPECT_FALSE(any_starts_with(parts[i], "Claim")) << "line " << i << joined(parts[i]);
  EXPECT_TRUE(any_starts_with(parts[16], "Claim a draw! - 3 fold repetition")) << joined(parts[16]);
}

TEST(GameEndSession, TheStrongStyleCountsAnEnPassantSquareOnlyWhereTheCaptureIsLegal) {
  // 2... a5 leaves an en-passant square that no White pawn can use: in the
  // strong style the board after it is the one that the Bishop's and the
  // King's trips bring back at plies 8 and 12, which claims.
  std::string game = "xboard\nprotover 2\noption Style=Strong\nforce\ne2e4\nh7h6\ne4e5\na7a5\n";
  for (int trip = 1; trip <= 2; ++trip) game += "f1e2\ng8h7\ne2f1\nping " + std::to_string(trip) + "\nh7g8\n";
  const Transcript t = run_engine(game + "ping 3\n");
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  const Lines lines = t.lines();
  const auto pong2 = std::find(lines.begin(), lines.end(), "pong 2");
  const auto pong3 = std::find(lines.begin(), lines.end(), "pong 3");
  ASSERT_NE(pong3, lines.end()) << t.describe();
  EXPECT_EQ(std::find(lines.begin(), pong2, "1/2-1/2 {3-fold repetition}"), pong2) << t.describe();
  EXPECT_NE(std::find(pong2, pong3, "1/2-1/2 {3-fold repetition}"), pong3) << t.describe();
}

TEST(GameEndSession, TheLongestGameEndsCleanly) {
  // Without draw claims the Kings can shuffle up to the history limit; the
  // engine itself plays the last plies, searching right below the limit. No
  // rule ends the game there, so no result is claimed: the engine says why it
  // stops, to xboard as an error for the user.
  static_assert(MaxGamePly > 2000 && (MaxGamePly - 2) % 4 == 0);
  std::string input = "force\n";
  for (int i = 0; i < (MaxGamePly - 2) / 4; ++i) input += "e1f3\ne8f6\nf3e1\nf6e8\n";
  input += "sd 3\ngo\ngo\ngo\nping 8\n";
  const std::string reason =
      ": the game has reached " + std::to_string(MaxGamePly) + " plies, the longest this engine records";
  for (const bool xboard : {false, true}) {
    const Transcript t = run_engine((xboard ? "xboard\n" : "") + input, {"-d"}, 60);
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    const std::string ended = (xboard ? "tellusererror Game too long" : "Game ends") + reason;
    EXPECT_EQ(count_of(lines, ended), 1) << t.describe();
    EXPECT_EQ(engine_moves(lines).size(), 2u);
    for (const char* result : {"1-0", "0-1", "1/2-1/2"}) EXPECT_FALSE(any_starts_with(lines, result)) << t.describe();
    const auto last_move = std::find_if(lines.rbegin(), lines.rend(),
                                        [](const std::string& l) { return l.rfind("move ", 0) == 0; });
    const auto end_line = std::find(lines.rbegin(), lines.rend(), ended);
    EXPECT_LT(end_line, last_move) << "the game ends after the engine's last move";
    EXPECT_TRUE(contains(lines, "pong 8"));
  }
}

// ---------------------------------------------------------------------------
// End of input and bad input

TEST(InputSession, EndOfInputEndsTheProcessWithStatusZero) {
  struct Case {
    const char* input;
    const char* last_line;  // the last line written before the end
  };
  const std::vector<Case> cases = {
      {"", "Tarvok: enter move >"},
      {"ping 9", "pong 9"},  // no newline at the end
      {"foo", "Error (unknown command): foo"},
      {"xboard\nprotover 2", FeatureLine.c_str()},
      {"force\ne2e4", "-----------------"},
      {"e2e4", "-----------------"},  // the engine answers first
  };
  for (const Case& c : cases) {
    const Transcript t = run_engine(c.input);
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    const Lines lines = t.lines();
    ASSERT_GE(lines.size(), 2u);
    const std::string& last = lines.back() == Prompt || lines.back().empty() ? lines.end()[-2] : lines.back();
    EXPECT_EQ(std::string(c.input).empty() ? lines.back() : last, c.last_line) << '"' << c.input << '"';
  }
  // quit ends at once, whatever follows.
  const Transcript q = run_engine("ping 1\nquit\nping 2\n");
  EXPECT_TRUE(q.clean_exit()) << q.describe();
  EXPECT_TRUE(contains(q.lines(), "pong 1"));
  EXPECT_FALSE(contains(q.lines(), "pong 2"));
}

std::string binary_noise() {
  // Control characters and bytes above 127 with a few line ends: no command can form.
  std::string noise;
  std::uint32_t x = 2463534242u;
  for (int i = 0; i < 3000; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const unsigned char byte = static_cast<unsigned char>(x);
    if (byte % 23 == 0) noise += '\n';
    else if (byte < 32 || byte >= 128) noise += static_cast<char>(byte);
    else noise += static_cast<char>(byte | 0x80);
  }
  noise += std::string("\0\0e2\0e4\n\0\n", 11);
  return noise;
}

TEST(InputSession, BadInputIsAnsweredAndHarmsNothing) {
  struct Case {
    const char* name;
    std::string input;
    Lines expected;  // lines that must appear (console mode)
  };
  const std::vector<Case> cases = {
      {"binary bytes", binary_noise(), {}},
      {"a 1000-character line", std::string(1000, 'x') + "\n", {}},
      {"numbers out of range",
       "time -5\ntime 99999999999\nping\nsd -3\nst -1\nlevel 99999999999 99999999999 99999999999\n"
       "set_depth 99999999999\nping 99999999999\nping -7\notim -1\nperft -1\nperft 99999999999\n",
       {"pong 0", "maximum search depth is 25 plies", "pong 2147483647", "pong -7"}},
      {"commands without their numbers",
       "time\nlevel\nst\nsd\nset_depth\nping\nperft\nsetboard\nresult\nprotover\nlevel 40\n",
       {"maximum search depth is 25 plies", "pong 0"}},
  };
  for (const Case& c : cases) {
    for (const bool xboard : {false, true}) {
      // Afterwards a fresh game must still be played normally.
      const Transcript t = run_engine((xboard ? "xboard\n" : "") + c.input + "\nping 42\nnew\nsd 1\ne2e4\n");
      EXPECT_TRUE(t.clean_exit()) << t.describe();
      const Lines lines = t.lines();
      EXPECT_TRUE(contains(lines, "pong 42")) << c.name << t.describe();
      const Lines moves = engine_moves(lines);
      ASSERT_EQ(moves.size(), 1u) << c.name << t.describe();
      EXPECT_TRUE(BlackRepliesToE4.count(moves[0])) << c.name;
      if (xboard) {
        EXPECT_FALSE(any_starts_with(lines, "Error")) << c.name;
      } else {
        for (const std::string& line : c.expected) EXPECT_TRUE(contains(lines, line)) << c.name << ": " << line;
      }
    }
  }
}

// A long line is one line: no text inside it is ever read as a command. A
// line beyond the reader's capacity is discarded whole.
TEST(InputSession, LongLinesAreReadWhole) {
  const Transcript word = run_engine(std::string(1000, 'x') + "\n");
  int errors = 0;
  for (const std::string& line : word.lines())
    if (line.rfind("Error (", 0) == 0) ++errors;
  EXPECT_EQ(errors, 1) << word.describe();
  EXPECT_TRUE(contains(word.lines(), "Error (unknown command): " + std::string(1000, 'x')));

  for (const int padding : {250, 5000, InputLineCapacity}) {
    SCOPED_TRACE(padding);
    for (const bool xboard : {false, true}) {
      const Transcript t = run_engine((xboard ? "xboard\n" : "") + std::string("name ") + std::string(padding, 'a') +
                                      " quit\nping 5\n");
      EXPECT_TRUE(contains(t.lines(), "pong 5")) << "quit inside a line ended the engine" << t.describe();
      const bool too_long = contains(t.lines(), "Error (line too long): longer than " +
                                                    std::to_string(InputLineCapacity) + " characters, ignored");
      EXPECT_EQ(too_long, padding >= InputLineCapacity && !xboard) << t.describe();
    }
  }
}

}  // namespace
}  // namespace tarvok
