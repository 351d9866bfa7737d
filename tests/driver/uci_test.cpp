// UCI sessions through the real engine binary: the handshake, options,
// position with its moves and its errors, go with each of its limits and its
// errors, mate and stalemate, stop, isready and quit while searching, and
// that only a first command uci starts such a session.
//
// The search depends on random numbers seeded from the clock, so a best move
// is checked for legality in the position the commands describe (worked out
// here with the engine's own move generator), or a position is chosen where
// the move is forced.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/input.h"
#include "driver/transcript.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/fen.h"
#include "position/position.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::EngineProcess;
using testing::run_engine;
using testing::Transcript;
using Lines = std::vector<std::string>;

const std::string Start = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";
// White mates at once with h1h8: the pawn and the bishop take the King's two leaps.
const std::string MateInOne = "k7/8/8/P3B3/8/8/8/4K2R w - - 0 1";
// The same net with Black to move and no check: stalemate.
const std::string Stalemate = "k7/8/8/P3B3/8/8/8/4K3 b - - 0 1";
const std::string Promotion = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";

const Lines Handshake = {
    "id name Tarvok KM 2.6g",
    "id author Corwent",
    "option name UCI_Variant type combo default knightmate var knightmate",
    "option name Style type combo default strong var classic var strong",
    "option name Evaluation type combo default network var network var hand",
    "option name EvalFile type string default <empty>",
    "option name Threads type spin default 1 min 1 max 256",
    "option name Hash type spin default 64 min 1 max 65536",
    "option name Clear Hash type button",
    "option name Ponder type check default false",
    "option name MultiPV type spin default 1 min 1 max 500",
    "option name Skill Level type spin default 20 min 0 max 20",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1500 min 1190 max 2900",
    "option name Move Overhead type spin default 0 min 0 max 5000",
    "option name UCI_ShowWDL type check default false",
    "option name UCI_AnalyseMode type check default false",
    "option name TablebasePath type string default <empty>",
    "uciok",
};

const std::regex InfoLine(
    R"(^info depth (\d+)(?: seldepth \d+)?(?: multipv \d+)? score (cp -?\d+|mate -?\d+)(?: lowerbound| upperbound)?(?: wdl \d+ \d+ \d+)? nodes \d+(?: nps \d+)?(?: hashfull \d+)? time (\d+)( pv( [a-h][1-8][a-h][1-8][mbrq]?)+)?$)");

// What the engine wrote after its uciok: the answers to the commands after uci.
Lines after_uciok(const Transcript& t) {
  const Lines all = t.lines();
  const auto ok = std::find(all.begin(), all.end(), "uciok");
  if (ok == all.end()) return {};
  return Lines(ok + 1, all.end());
}

Lines starting_with(const Lines& lines, const std::string& prefix) {
  Lines found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  |" + line + "\n";
  return text;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The legal moves, in UCI text, of the position `fen` after `moves`.
std::set<std::string> legal_after(const std::string& fen, const std::string& moves) {
  int side = testing::setup(fen);
  for (const std::string& m : words_of(moves)) {
    testing::play(side, m);
    side = OpponentOf[side];
  }
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  std::set<std::string> legal;
  for (int i = 0; i <= list.last; ++i) legal.insert(move_text(list.moves[i]));
  return legal;
}

// Sets the classic style, whose searches these sessions check, after uci.
const std::string Classic = "setoption name Style value classic\n";

// Runs a session of `commands` after uci in the classic style, then quit; the
// engine must exit cleanly.
Lines session(const std::string& commands, double timeout_seconds = 20.0) {
  const Transcript t = run_engine("uci\n" + Classic + commands + "quit\n", {}, timeout_seconds);
  EXPECT_TRUE(t.clean_exit()) << t.describe();
  return after_uciok(t);
}

// The one bestmove of the lines, legal in the position `fen` after `moves`;
// every info line has the UCI form and a line of moves each legal in turn
// from that position, and the last one's line starts with the best move and
// goes on with the ponder move, when there is one.
void expect_legal_search(const Lines& lines, const std::string& fen, const std::string& moves) {
  const Lines best = starting_with(lines, "bestmove ");
  ASSERT_EQ(best.size(), 1u) << joined(lines);
  const std::vector<std::string> answer = words_of(best[0]);
  ASSERT_TRUE(answer.size() == 2 || (answer.size() == 4 && answer[2] == "ponder")) << best[0];
  const std::string move = answer[1];
  EXPECT_TRUE(legal_after(fen, moves).count(move)) << move << " is not legal here\n" << joined(lines);
  std::string last_pv;
  for (const std::string& line : starting_with(lines, "info ")) {
    if (line.rfind("info string", 0) == 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, InfoLine)) << line;
    if (!m[4].matched) continue;
    last_pv = m[4].str();
    std::string played = moves;
    for (const std::string& pv_move : words_of(last_pv)) {
      if (pv_move == "pv") continue;
      ASSERT_TRUE(legal_after(fen, played).count(pv_move)) << pv_move << " in " << line;
      played += (played.empty() ? "" : " ") + pv_move;
    }
  }
  ASSERT_FALSE(last_pv.empty()) << joined(lines);
  const std::vector<std::string> pv = words_of(last_pv);
  EXPECT_EQ(pv[1], move) << joined(lines);
  if (answer.size() == 4 && pv.size() > 2) {
    EXPECT_EQ(pv[2], answer[3]) << "the ponder move is the line's\n" << joined(lines);
  }
}

TEST(UciSession, FirstCommandUciIsAnsweredWithIdOptionsAndUciok) {
  const Transcript t = run_engine("uci\nisready\nquit\n");
  ASSERT_TRUE(t.clean_exit()) << t.describe();
  const Lines all = t.lines();
  const auto id = std::find(all.begin(), all.end(), Handshake[0]);
  ASSERT_NE(id, all.end()) << t.describe();
  Lines expected = Handshake;
  expected.push_back("readyok");
  EXPECT_EQ(Lines(id, all.end()), expected) << "no Hash option: the table has a fixed size";
}

TEST(UciSession, UciAfterAnotherCommandIsNoUciSession) {
  for (const std::string input : {"xboard\nuci\nquit\n", "new\nuci\nquit\n", "\nfoo\nuci\nquit\n"}) {
    const Transcript t = run_engine(input);
    EXPECT_TRUE(t.clean_exit()) << t.describe();
    EXPECT_EQ(t.output.find("uciok"), std::string::npos) << input << t.describe();
    EXPECT_EQ(t.output.find("id name"), std::string::npos) << input << t.describe();
  }
}

TEST(UciSession, UnknownCommandsAndOverlongLinesGetAnInfoStringAndChangeNothing) {
  const Lines lines =
      session("foo bar\n" + std::string(InputLineCapacity + 1, 'x') + "\nstop\nponderhit\ndebug on\n\nisready\n");
  EXPECT_EQ(lines, (Lines{"info string error: unknown command foo",
                          "info string error: a line longer than " + std::to_string(InputLineCapacity) +
                              " characters, ignored",
                          "readyok"}));
  // A repeated uci answers the handshake again, with the style now in force.
  const Lines again = session("uci\n");
  Lines classic_handshake(Handshake.begin(), Handshake.end());
  classic_handshake[3] = "option name Style type combo default classic var classic var strong";
  EXPECT_EQ(again, classic_handshake);
}

TEST(UciOptions, TheVariantAndStyleAreSetBadValuesRefusedAndNumbersClamped) {
  const Lines lines = session(
      "setoption name UCI_Variant value knightmate\n"
      "setoption name Style value strong\n"
      "uci\n"
      "setoption name style value Classic\n"
      "uci\n"
      "setoption name UCI_Variant value chess\n"
      "setoption name Style value fast\n"
      "setoption name Hash value 0\n"
      "setoption Style\n"
      "isready\n");
  const Lines styles = starting_with(lines, "option name Style");
  ASSERT_EQ(styles.size(), 2u) << joined(lines);
  EXPECT_EQ(styles[0], "option name Style type combo default strong var classic var strong");
  EXPECT_EQ(styles[1], "option name Style type combo default classic var classic var strong");
  const Lines refused = starting_with(lines, "info string");
  ASSERT_EQ(refused.size(), 5u) << joined(lines);
  EXPECT_NE(refused[0].find("knightmate only"), std::string::npos) << refused[0];
  EXPECT_NE(refused[1].find("fast"), std::string::npos) << refused[1];
  EXPECT_EQ(refused[2], "info string Hash 0 is out of range (1 to 65536): set to 1");
  EXPECT_EQ(refused[3].rfind("info string the classic style does not use Hash", 0), 0u) << refused[3];
  EXPECT_NE(refused[4].find("needs name"), std::string::npos) << refused[4];
  EXPECT_EQ(lines.back(), "readyok");
}

// UCI plays the strong style unless the command line names the classic one;
// the Style option still chooses either.
TEST(UciOptions, TheStrongStyleIsTheDefaultUnlessTheCommandLineNamesTheClassic) {
  struct Case {
    std::vector<std::string> args;
    std::string style;
  };
  for (const Case& c : {Case{{}, "strong"}, Case{{"--style=strong"}, "strong"}, Case{{"--style=classic"}, "classic"}}) {
    const Transcript t = run_engine("uci\nposition fen " + MateInOne + "\ngo depth 3\nquit\n", c.args);
    ASSERT_TRUE(t.clean_exit()) << t.describe();
    EXPECT_NE(t.output.find("option name Style type combo default " + c.style + " "), std::string::npos) << t.output;
    // The strong style counts the moves to mate; the classic one shows its flat mate score with the line.
    EXPECT_NE(t.output.find(c.style == "strong" ? " seldepth " : " multipv 1 score mate 1 nodes "), std::string::npos)
        << t.output;
    EXPECT_NE(t.output.find("bestmove h1h8"), std::string::npos) << t.output;
  }
}

// The classic style says of every option it does without that it does
// without it, when it is set and when the style turns classic after it; the
// strong style uses them all and says nothing.
TEST(UciOptions, TheClassicStyleSaysWhichOptionsItDoesNotUse) {
  const std::string options =
      "setoption name Threads value 2\nsetoption name MultiPV value 2\nsetoption name UCI_LimitStrength value true\n"
      "setoption name UCI_Elo value 1500\nsetoption name Move Overhead value 50\nsetoption name Style value classic\n";
  const Lines strong_first = starting_with(after_uciok(run_engine("uci\n" + options + "quit\n")), "info string");
  EXPECT_EQ(strong_first, (Lines{"info string the classic style does not use Threads, MultiPV, UCI_LimitStrength: "
                                 "the values wait for Style strong"}));
  const Lines classic = starting_with(session(options + "setoption name Style value classic\n"), "info string");
  const Lines expected = {
      "info string the classic style does not use Threads (it searches on one thread): the value waits for Style strong",
      "info string the classic style does not use MultiPV (it shows one line): the value waits for Style strong",
      "info string the classic style does not use UCI_LimitStrength (it always plays at its own strength): the value "
      "waits for Style strong",
      "info string the classic style does not use UCI_Elo (it always plays at its own strength): the value waits for "
      "Style strong",
      "info string the classic style does not use Threads, MultiPV, UCI_LimitStrength: the values wait for Style strong",
      "info string the classic style does not use Threads, MultiPV, UCI_LimitStrength: the values wait for Style strong"};
  EXPECT_EQ(classic, expected) << joined(classic);
  EXPECT_TRUE(starting_with(after_uciok(run_engine("uci\n" + options.substr(0, options.rfind("setoption")) + "quit\n")),
                            "info string")
                  .empty());
}

// UCI_ShowWDL adds the chances of a win, a draw and a loss (per mille, adding
// up to 1000) to every line with a score: certain for a mate, even at the start.
TEST(UciOptions, ShowWdlGivesTheChancesOfEveryLine) {
  const Transcript t = run_engine("uci\nsetoption name UCI_ShowWDL value true\nposition startpos\ngo depth 4\n"
                                  "position fen " + MateInOne + "\ngo depth 3\nquit\n");
  ASSERT_TRUE(t.clean_exit()) << t.describe();
  const std::regex Wdl(R"( score (cp -?\d+|mate -?\d+)(?: lowerbound| upperbound)? wdl (\d+) (\d+) (\d+) nodes )");
  int lines = 0;
  for (const std::string& line : starting_with(t.lines(), "info depth")) {
    if (line.find(" score ") == std::string::npos) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, Wdl)) << line;
    const int win = std::stoi(m[2].str()), draw = std::stoi(m[3].str()), loss = std::stoi(m[4].str());
    EXPECT_EQ(win + draw + loss, 1000) << line;
    if (m[1].str() == "mate 1") {
      EXPECT_EQ(win, 1000) << line;
    }
    if (line.find("pv d2d4") != std::string::npos || line.find("pv e2e4") != std::string::npos) {
      EXPECT_GT(draw, win) << "a quiet start is most likely a draw: " << line;
    }
    ++lines;
  }
  EXPECT_GE(lines, 5) << t.output;
}

// With UCI_AnalyseMode the strength limit is set aside: the analysis goes to
// its depth at full strength.
TEST(UciOptions, AnalyseModeSearchesAtFullStrength) {
  const auto deepest = [](const std::string& analyse) {
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send("uci\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1190\n"
                "setoption name UCI_AnalyseMode value " + analyse + "\nposition startpos moves e2e4\ngo depth 9\n");
    EXPECT_TRUE(engine.wait_for("bestmove", 20)) << engine.output();
    engine.send("quit\n");
    int depth = 0;
    for (const std::string& line : starting_with(testing::complete_lines(engine.output()), "info depth"))
      depth = std::max(depth, std::stoi(line.substr(11)));
    return depth;
  };
  EXPECT_LT(deepest("false"), 9);
  EXPECT_EQ(deepest("true"), 9);
}

// Move Overhead is kept back from a fixed time per move as from the clock.
TEST(UciOptions, MoveOverheadShortensTheSearch) {
  const auto took = [](const std::string& overhead) {
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send("uci\nsetoption name Move Overhead value " + overhead + "\nisready\n");
    EXPECT_TRUE(engine.wait_for("readyok", 5));
    const auto start = std::chrono::steady_clock::now();
    engine.send("position startpos\ngo movetime 1500\n");
    EXPECT_TRUE(engine.wait_for("bestmove", 5)) << engine.output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    engine.send("quit\n");
    return seconds;
  };
  EXPECT_GT(took("0"), 1.2);
  EXPECT_LT(took("1000"), 0.9);
}

struct PositionCase {
  const char* name;
  std::string fen;    // empty: startpos
  std::string moves;  // the moves the position command lists

  std::string fen_or_start() const { return fen.empty() ? Start : fen; }
  // The position command, then go to the depth.
  std::string commands(int depth) const {
    return "position " + (fen.empty() ? std::string("startpos") : "fen " + fen) +
           (moves.empty() ? "" : " moves " + moves) + "\ngo depth " + std::to_string(depth) + "\n";
  }
};

// Positions and moves as a UCI interface sends them: the engine takes every
// move and its best move is legal in the position they lead to.
TEST(UciPosition, TheListedMovesArePlayedAndTheBestMoveIsLegalThere) {
  const std::vector<PositionCase> cases = {
      {"startpos without moves", "", ""},
      {"startpos with moves and Mann steps", "", "e2e4 e7e5 d1e2 d8e7 b2b3 b7b6 b1b2 b8b7"},
      {"a Knight-leaping King", "", "e2e4 e7e5 e1f3 e8f6 f3g5"},
      {"en passant", "", "e2e4 a7a6 e4e5 d7d5 e5d6"},
      {"castling on both wings", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1g1 e8c8"},
      {"the start as a FEN", Start, "d2d4 d7d5"},
      {"promotion to a Mann", Promotion, "a7a8m"},
      {"promotion to a Queen", Promotion, "a7a8q"},
      {"Black to move in a FEN", "rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 1", "c7c5"},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines lines = session(c.commands(3));
    EXPECT_TRUE(starting_with(lines, "info string").empty()) << joined(lines);
    expect_legal_search(lines, c.fen_or_start(), c.moves);
  }
}

// The moves up to a bad one are played, the rest is ignored, and an info string names it.
TEST(UciPosition, AnIllegalMoveEndsTheListThere) {
  const std::vector<PositionCase> cases = {
      {"a King step the Knight-King cannot make", "", "e2e4 e7e5 e1f2 g8f6"},
      {"an orthodox Knight move of the Mann", "", "e2e4 e7e5 b1c3 b8c6 g1f3"},
      {"not a move", "", "e2e4 x9"},
      {"a promotion without its letter", Promotion, "a7a8"},
      {"an upper-case promotion letter", Promotion, "a7a8M"},
      {"promotion to a Knight", Promotion, "a7a8n"},
      {"a move of the side not to move", "", "e7e5"},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines lines = session(c.commands(2));
    // The bad move is the first that is not legal where it comes.
    std::string played;
    std::string bad;
    for (const std::string& m : words_of(c.moves)) {
      if (!legal_after(c.fen_or_start(), played).count(m)) {
        bad = m;
        break;
      }
      played += (played.empty() ? "" : " ") + m;
    }
    ASSERT_FALSE(bad.empty());
    const Lines info = starting_with(lines, "info string");
    ASSERT_EQ(info.size(), 1u) << joined(lines);
    EXPECT_NE(info[0].find("illegal move " + bad), std::string::npos) << info[0];
    expect_legal_search(lines, c.fen_or_start(), played);
  }
}

// A malformed position command leaves the position the last good one set up.
TEST(UciPosition, AMalformedCommandChangesNothing) {
  const std::vector<std::string> bad = {
      "position",
      "position start",
      "position startpos e2e4",
      "position fen",
      "position fen moves e2e4",
      "position fen rmbqkbmr/8 w",
      "position fen rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1 junk",
      "position fen rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR x KQkq - 0 1",
      "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
  };
  for (const std::string& command : bad) {
    SCOPED_TRACE(command);
    const Lines lines = session("position startpos moves e2e4 d7d5\n" + command + "\ngo depth 2\n");
    const Lines info = starting_with(lines, "info string");
    ASSERT_EQ(info.size(), 1u) << joined(lines);
    EXPECT_NE(info[0].find("error"), std::string::npos) << info[0];
    expect_legal_search(lines, Start, "e2e4 d7d5");
  }
}

// Position commands as a game sends them: each one lists the whole game, and
// a list that no longer extends the last one starts again from its base.
TEST(UciPosition, EachCommandDescribesTheWholeGame) {
  const Lines lines = session(
      "position startpos moves e2e4\n"
      "position startpos moves e2e4 e7e5\n"
      "position startpos moves e2e4 e7e5 d2d4\n"
      "position startpos moves d2d4\n"
      "position startpos moves d2d4 d7d5 e2e4\n"
      "go depth 2\n");
  expect_legal_search(lines, Start, "d2d4 d7d5 e2e4");
  const Lines fresh = session("position startpos moves e2e4 e7e5\nucinewgame\ngo depth 2\n");
  expect_legal_search(fresh, Start, "");
  const Lines refen = session("position fen " + Promotion + " moves a7a8q\nposition fen " + Start + " moves e2e4\ngo depth 2\n");
  expect_legal_search(refen, Start, "e2e4");
}

// Every go ends in a bestmove: what cannot be read is ignored, what is out of
// range is clamped, and an info string says which. The limits that were read
// still hold, so each of these answers quickly.
TEST(UciGo, EveryGoIsAnsweredWithABestMove) {
  struct GoCase {
    std::string go;
    std::string said;  // in the one info string, or empty for none
  };
  const std::vector<GoCase> cases = {
      {"go depth 0", "go depth 0 is out of range: read as 1"},
      {"go depth 99999999999999999999 movetime 300", "read as 31"},
      {"go depth +3", ""},
      {"go depth 2 movestogo 0 wtime 500 btime 500", "go movestogo 0 is out of range: read as 1"},
      {"go movetime -1", "go movetime -1 is out of range: read as 0"},
      {"go wtime abc btime 300 depth 3", "go wtime needs a number, not abc: ignored"},
      {"go depth x 2", "go depth needs a number, not x: ignored"},
      {"go depth", "go depth needs a number: ignored"},
      {"go depth 3x", "go depth needs a number, not 3x: ignored"},
      {"go wtime 1e3 depth 2", "go wtime needs a number, not 1e3: ignored"},
      {"go wtime 9223372036854775808 btime 9223372036854775808 depth 3", "is out of range"},
      {"go wtime -9223372036854775809 btime 100", ""},
      {"go ponder wtime 300 btime 300", ""},
      {"go ponder depth 1", ""},  // ends before the quit that follows it, which still gets the move
      {"go foo depth 2", "go: unknown word foo, ignored"},
      {"go nodes 5000 depth 2", ""},
      {"go winc depth 2", "go winc needs a number, not depth: ignored"},
  };
  for (const GoCase& c : cases) {
    SCOPED_TRACE(c.go);
    const Lines lines = session("position startpos\n" + c.go + "\n", 10);
    const Lines info = starting_with(lines, "info string");
    if (c.said.empty()) {
      EXPECT_TRUE(info.empty()) << joined(lines);
    } else {
      ASSERT_FALSE(info.empty()) << joined(lines);
      EXPECT_NE(info[0].find(c.said), std::string::npos) << joined(lines);
    }
    expect_legal_search(lines, Start, "");
  }
}

// Clocks far beyond any game are read and shared out without overflow (the
// sanitizer build stops at the first one), in both styles.
TEST(UciGo, HugeClocksAreSharedOutWithoutOverflow) {
  const std::string max = "9223372036854775807";
  for (const std::string style : {"classic", "strong"}) {
    SCOPED_TRACE(style);
    const Transcript t = run_engine("uci\nsetoption name Style value " + style +
                                        "\nposition startpos\n"
                                        "go depth 2 wtime " + max + " btime " + max + "\n"
                                        "go depth 2 wtime 1000 btime 1000 winc " + max + " binc " + max + "\n"
                                        "go depth 2 wtime 4611686018427387904 btime 1\n"
                                        "go depth 2 movetime " + max + "\nquit\n",
                                    {}, 20);
    ASSERT_TRUE(t.clean_exit()) << t.describe() << t.errors;
    EXPECT_EQ(t.errors, "");
    EXPECT_EQ(starting_with(after_uciok(t), "bestmove ").size(), 4u) << t.describe();
  }
}

// A go with no limit answers by itself once it has proven a mate.
TEST(UciGo, AGoWithoutLimitsAnswersAProvenMate) {
  for (const std::string style : {"classic", "strong"}) {
    SCOPED_TRACE(style);
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send("uci\nsetoption name Style value " + style + "\nposition fen " + MateInOne + "\ngo\n");
    EXPECT_TRUE(engine.wait_for("bestmove h1h8", 10)) << engine.output();
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5), 0);
  }
}

// The move list of searchmoves ends at the first word that is not a move:
// the clock after it is read, and the search ends in time.
TEST(UciGo, SearchMovesEndsAtTheFirstWordThatIsNoMove) {
  const auto start = std::chrono::steady_clock::now();
  const Lines lines = session("position startpos\ngo searchmoves e2e4 d2d4 a1a5 wtime 1000 btime 1000\n", 10);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(3)) << joined(lines);
  const Lines info = starting_with(lines, "info string");
  ASSERT_EQ(info.size(), 1u) << joined(lines);
  EXPECT_NE(info[0].find("a1a5 is not legal here"), std::string::npos) << joined(lines);
  expect_legal_search(lines, Start, "");
}

// Positions from games in which the search's lines ran on into moves of
// other branches: the lines shown stop before the first move that is not legal.
TEST(UciGo, ThinkingLinesHoldLegalMovesOnly) {
  const std::vector<std::string> games = {
      "d2d4 d7d5 c1f4 e7e5 d4e5 g7g5 f4e3 g8g7 g2g3 f8e7 f1g2 c7c6 d1d4 e8g8 h2h4 d8a5 c2c3 a5d8 h4g5 d8a5 d4d3 "
      "a5a6 h1h7 e7b4 h7g7 g8e7 c3b4 b7b6 g5g6 a6d3 e2d3 c8e6 g6f7 e7c8 g7g6 a7a5 g6e6 b8c7 e6e8 c8a7 e8e7 d5d4",
      "d2d4 d7d5 c1f4 e7e5 d4e5 g7g5 f4e3 g8g7 g2g3 f8e7 f1g2 c7c6 d1d4 e8g8 h2h4 d8a5 c2c3 a5d8 h4g5 d8a5 d4d3 "
      "a5a6 h1h7 e7b4 h7g7 g8e7 c3b4 b7b6 g5g6 a6d3 e2d3 c8e6 g6f7 e7c8 g7g6 a7a5 g6e6 b8c7 e6e8 c8a7 e8e7 d5d4 "
      "e7c7 a7b5",
      "e2e4 e7e5 d1h5 f8d6 f1c4",
  };
  for (const std::string& game : games) {
    SCOPED_TRACE(game);
    const Lines lines = session("position startpos moves " + game + "\ngo depth 6\n");
    expect_legal_search(lines, Start, game);
  }
}

TEST(UciGo, DepthLimitsTheIterations) {
  const Lines lines = session("position startpos moves e2e4\ngo depth 4\n");
  expect_legal_search(lines, Start, "e2e4");
  int deepest = 0;
  for (const std::string& line : starting_with(lines, "info depth")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, InfoLine)) << line;
    deepest = std::max(deepest, std::stoi(m[1].str()));
  }
  EXPECT_EQ(deepest, 4) << joined(lines);
}

// Each clock the interface may give ends the search well inside it: every
// thinking line is timed within the limit, and the move comes.
TEST(UciGo, TheClockEndsTheSearchInTime) {
  struct ClockCase {
    std::string moves;   // from the start position
    std::string go;
    long long limit_ms;  // the longest the search may take
  };
  const std::vector<ClockCase> cases = {
      {"", "go movetime 300", 300},
      {"", "go wtime 600 btime 600", 200},
      {"", "go wtime 900 btime 50 winc 100 binc 100 movestogo 1", 300},
      {"e2e4", "go wtime 100000 btime 120", 50},  // Black's clock is the one that counts
      {"", "go wtime 0 btime 0", 50},
      {"", "go wtime -20 btime 1000", 50},
      {"", "go movetime 0", 50},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.go);
    const auto start = std::chrono::steady_clock::now();
    const Lines lines = session("position startpos moves " + c.moves + "\n" + c.go + "\n");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    expect_legal_search(lines, Start, c.moves);
    for (const std::string& line : starting_with(lines, "info depth")) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, InfoLine)) << line;
      EXPECT_LE(std::stoll(m[3].str()), c.limit_ms) << line;
    }
    EXPECT_LT(took.count(), 8000 + c.limit_ms);
  }
}

TEST(UciGo, MateAndStalemateAreScoredAndAnsweredAtOnce) {
  const Lines mating = session("position fen " + MateInOne + "\ngo depth 3\n");
  EXPECT_EQ(starting_with(mating, "bestmove"), Lines{"bestmove h1h8"}) << joined(mating);
  EXPECT_FALSE(starting_with(mating, "info depth 1 multipv 1 score mate 1 ").empty()) << joined(mating);

  const Lines mated = session("position fen " + MateInOne + " moves h1h8\ngo depth 3\n");
  EXPECT_EQ(mated, (Lines{"info depth 0 score mate 0", "bestmove (none)"}));
  const Lines stalemated = session("position fen " + Stalemate + "\ngo wtime 1000 btime 1000\n");
  EXPECT_EQ(stalemated, (Lines{"info depth 0 score cp 0", "bestmove (none)"}));
}

// The classic search's mate score has no distance: a mate is shown only with
// a line that ends in mate, counted from it, and otherwise as centipawns.
TEST(UciGo, ClassicMateScoresComeOnlyWithAMatingLine) {
  const std::string fen = "4k3/8/8/8/8/8/8/3QK3 w - - 0 60";
  const Lines lines = session("position fen " + fen + "\ngo depth 5\n");
  expect_legal_search(lines, fen, "");
  int large = 0;
  for (const std::string& line : starting_with(lines, "info depth")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, InfoLine)) << line;
    const std::vector<std::string> words = words_of(line);
    const auto score = std::find(words.begin(), words.end(), "score");
    if (score[1] == "cp" && std::stoi(score[2]) >= 9000) ++large;
    if (score[1] != "mate") continue;
    const auto pv = std::find(words.begin(), words.end(), "pv");
    ASSERT_NE(pv, words.end()) << line;
    const std::vector<std::string> moves(pv + 1, words.end());
    std::string played;
    for (const std::string& move : moves) played += (played.empty() ? "" : " ") + move;
    EXPECT_TRUE(legal_after(fen, played).empty()) << "the line of a mate ends in mate: " << line;
    EXPECT_EQ(std::stoi(score[2]), static_cast<int>(moves.size() + 1) / 2) << line;
  }
  EXPECT_GT(large, 0) << "the search's mate score is shown as a large centipawn score\n" << joined(lines);
}

// The classic search's info lines carry what it can tell: no seldepth (it
// keeps none), one line, the speed and the fill of its table, which only
// grows within a game (the table is kept from move to move) and is empty at
// the start of a new one.
TEST(UciGo, ClassicInfoLinesShowSpeedAndTableFill) {
  const std::regex Full(
      R"(^info depth (\d+) multipv 1 score (?:cp|mate) -?\d+ nodes (\d+) nps (\d+) hashfull (\d+) time (\d+) pv( [a-h][1-8][a-h][1-8][mbrq]?)+$)");
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("uci\n" + Classic);
  for (const char* search : {"position startpos\ngo depth 6\n", "position startpos moves e2e4\ngo depth 6\n",
                             "ucinewgame\nposition startpos moves d2d4\ngo depth 1\n"}) {
    const std::size_t from = engine.output().size();
    engine.send(search);
    ASSERT_TRUE(engine.wait_for("bestmove", 30, from)) << engine.output();
    ASSERT_TRUE(engine.wait_for("\n", 1, engine.output().find("bestmove", from)));
  }
  engine.send("quit\n");
  const Lines lines = testing::complete_lines(engine.output());
  std::vector<std::vector<int>> fills(1);  // per search, in order
  for (const std::string& line : lines) {
    if (line.rfind("bestmove", 0) == 0) fills.emplace_back();
    if (line.rfind("info depth", 0) != 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, Full)) << line;
    const long long nodes = std::stoll(m[2].str()), nps = std::stoll(m[3].str()), time = std::stoll(m[5].str());
    EXPECT_EQ(nps, nodes * 1000 / std::max(time, 1LL)) << line;
    fills.back().push_back(std::stoi(m[4].str()));
  }
  ASSERT_EQ(fills.size(), 4u) << joined(lines);
  for (std::size_t search = 0; search < 3; ++search) {
    ASSERT_FALSE(fills[search].empty()) << joined(lines);
    EXPECT_TRUE(std::is_sorted(fills[search].begin(), fills[search].end())) << joined(lines);
    EXPECT_LE(fills[search].back(), 1000);
  }
  EXPECT_GT(fills[0].back(), 0) << "a depth-6 search fills some of the table\n" << joined(lines);
  EXPECT_GE(fills[1].front(), fills[0].back()) << "the table is kept within a game\n" << joined(lines);
  EXPECT_LE(fills[2].back(), 5) << "a new game starts with an empty table\n" << joined(lines);
}

// A mate on the move that reaches the hundredth half-move wins: the game
// ends with the mate before the fifty-move rule can draw it.
TEST(UciGo, StrongStyleMatesBeforeTheFiftyMoveRule) {
  const Lines lines = session(
      "setoption name Style value strong\nposition fen 8/8/8/7k/3Q4/8/8/4K3 w - - 99 62\ngo depth 4\n");
  EXPECT_EQ(starting_with(lines, "bestmove"), Lines{"bestmove d4e5"}) << joined(lines);
  const Lines first = starting_with(lines, "info depth 1 ");
  ASSERT_FALSE(first.empty()) << joined(lines);
  EXPECT_NE(first[0].find(" score mate 1 "), std::string::npos) << joined(lines);
}

// A board crowded with Queens, more than any game can promote: a depth-1
// search still ends, and soon, in both styles.
TEST(UciGo, EitherStyleSearchesACrowdedBoardToItsDepth) {
  const std::string crowded = "k7/8/qqqqqqq1/qqqqqqqq/QQQQQQQQ/1QQQQQQQ/8/7K w - - 0 1";
  for (const char* style : {"strong", "classic"}) {
    SCOPED_TRACE(style);
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send(std::string("uci\nsetoption name Style value ") + style + "\nposition fen " + crowded + "\ngo depth 1\n");
    EXPECT_TRUE(engine.wait_for("bestmove ", 15)) << engine.output();
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(5), 0);
    Transcript t;
    t.output = engine.output();
    expect_legal_search(after_uciok(t), crowded, "");
  }
}

// --- searches that input ends --------------------------------------------------

bool exited_cleanly(EngineProcess& engine, double seconds) {
  const int status = engine.wait_exit(seconds);
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(UciStop, AnEndlessSearchAnswersIsreadyAndStopsWithItsBestMove) {
  EngineProcess engine(TARVOK_BINARY, {});
  ASSERT_TRUE(engine.started());
  engine.send("uci\nposition startpos moves e2e4\ngo infinite\n");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 10)) << engine.output();
  engine.send("isready\n");
  ASSERT_TRUE(engine.wait_for("readyok", 3)) << engine.output();
  EXPECT_EQ(engine.output().find("bestmove"), std::string::npos) << "isready does not end the search";
  engine.send("stop\n");
  ASSERT_TRUE(engine.wait_for("bestmove ", 3)) << "stop ends the search at once\n" << engine.output();
  engine.send("isready\nquit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3));
  Transcript t;
  t.output = engine.output();
  expect_legal_search(after_uciok(t), Start, "e2e4");
  EXPECT_EQ(t.output.substr(t.output.size() - 8), "readyok\n");
}

TEST(UciStop, QuitDuringASearchEndsTheEngine) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("uci\nposition startpos\ngo wtime 600000 btime 600000\n");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 10)) << engine.output();
  engine.send("quit\n");
  EXPECT_TRUE(exited_cleanly(engine, 3)) << engine.output();
}

// quit ends the engine at once, also when another go waits behind the search.
TEST(UciStop, QuitEndsTheEngineWhateverWaitsBeforeIt) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("uci\nposition startpos\ngo wtime 100000 btime 100000\n");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 10)) << engine.output();
  engine.send("go infinite\nquit\n");
  EXPECT_TRUE(exited_cleanly(engine, 2)) << engine.output();
}

// The lines that wait for the end of a search never hide a stop behind them.
TEST(UciStop, StopIsReadBehindThousandsOfWaitingLines) {
  EngineProcess engine(TARVOK_BINARY, {});
  engine.send("uci\nposition startpos\ngo infinite\n");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 10)) << engine.output();
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "debug on\n";
  ASSERT_TRUE(engine.send(flood + "stop\n", 5)) << "the engine stopped reading";
  EXPECT_TRUE(engine.wait_for("bestmove ", 5)) << engine.output();
  engine.send("isready\nquit\n");
  EXPECT_TRUE(engine.wait_for("readyok", 5));
  EXPECT_TRUE(exited_cleanly(engine, 5)) << engine.output();
}

// An endless search that has nothing more to find keeps its bestmove until stop.
TEST(UciStop, AFinishedEndlessSearchWaitsForStop) {
  for (const std::string& position : {MateInOne, MateInOne + " moves h1h8"}) {
    SCOPED_TRACE(position);
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send("uci\nposition fen " + position + "\ngo infinite\n");
    ASSERT_TRUE(engine.wait_for("score mate", 10)) << engine.output();
    engine.send("isready\n");
    ASSERT_TRUE(engine.wait_for("readyok", 3)) << engine.output();
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos) << engine.output();
    engine.send("stop\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", 3)) << engine.output();
    engine.send("quit\n");
    EXPECT_TRUE(exited_cleanly(engine, 3));
  }
}

// The commands that come while a finished search's bestmove waits are carried
// out after it, in order: each go gets its own bestmove.
TEST(UciStop, CommandsWhileAFinishedSearchWaitsTakeEffectAfterItsBestmove) {
  struct Case {
    std::string go;
    std::string release;  // what lets the waiting bestmove go
  };
  for (const Case& c : {Case{"go infinite", "stop"}, Case{"go ponder wtime 60000 btime 60000", "ponderhit"},
                        Case{"go ponder wtime 60000 btime 60000", "stop"}}) {
    SCOPED_TRACE(c.go + " / " + c.release);
    EngineProcess engine(TARVOK_BINARY, {});
    engine.send("uci\nposition fen " + MateInOne + "\n" + c.go + "\n");
    ASSERT_TRUE(engine.wait_for("score mate", 10)) << engine.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.send("position startpos\ngo depth 2\nisready\n");
    ASSERT_TRUE(engine.wait_for("readyok", 3)) << engine.output();
    EXPECT_EQ(engine.output().find("bestmove"), std::string::npos) << "the bestmove still waits\n" << engine.output();
    EXPECT_EQ(engine.output().find("info string error"), std::string::npos) << engine.output();
    engine.send(c.release + "\n");
    ASSERT_TRUE(engine.wait_for("bestmove h1h8", 3)) << engine.output();
    const std::size_t first = engine.output().find("bestmove h1h8");
    ASSERT_TRUE(engine.wait_for("bestmove ", 10, first + 1)) << "the go that waited searches\n" << engine.output();
    engine.send("quit\n");
    EXPECT_TRUE(exited_cleanly(engine, 3));
    Transcript t;
    t.output = engine.output().substr(engine.output().find("bestmove h1h8") + 13);
    expect_legal_search(t.lines(), Start, "");
  }
}

// A pondering search in a position without a move waits for ponderhit or stop
// as every pondering search does; go infinite there waits for stop.
TEST(UciStop, NothingToSearchStillWaitsForTheInterface) {
  struct Case {
    std::string go;
    std::string release;
  };
  for (const Case& c : {Case{"go ponder wtime 1000 btime 1000", "ponderhit"}, Case{"go ponder", "stop"},
                        Case{"go infinite", "stop"}}) {
    for (const std::string& position : {MateInOne + " moves h1h8", Stalemate}) {
      SCOPED_TRACE(c.go + " / " + c.release + " in " + position);
      EngineProcess engine(TARVOK_BINARY, {});
      engine.send("uci\nposition fen " + position + "\n" + c.go + "\nisready\n");
      ASSERT_TRUE(engine.wait_for("readyok", 5)) << engine.output();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      engine.wait_for("\n", 0.1, engine.output().size());
      EXPECT_EQ(engine.output().find("bestmove"), std::string::npos) << engine.output();
      engine.send(c.release + "\n");
      ASSERT_TRUE(engine.wait_for("bestmove (none)", 3)) << engine.output();
      engine.send("quit\n");
      EXPECT_TRUE(exited_cleanly(engine, 3));
    }
  }
}

TEST(UciStop, TheEndOfInputEndsAnEndlessSearch) {
  for (const std::string go : {"go infinite", "go"}) {
    SCOPED_TRACE(go);
    const Transcript t = run_engine("uci\nposition startpos\n" + go + "\n", {}, 20);
    ASSERT_TRUE(t.clean_exit()) << t.describe();
    expect_legal_search(after_uciok(t), Start, "");
  }
}

}  // namespace
}  // namespace tarvok
