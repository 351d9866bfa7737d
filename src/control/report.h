// The lines a search writes about its work, in the units of the protocol in
// use: one function for the thinking line of every search style, one for the
// status line of analysis.
#pragma once

#include <span>

#include "control/clock.h"
#include "control/move.h"

namespace tarvok {

// "depth score time nodes move move ... \n": the time in whole seconds at the
// console and in centiseconds in xboard mode; `line` holds the moves in the
// order they are played. Under UCI the same facts as "info depth D multipv 1
// score cp S (or mate N) nodes N nps N hashfull H time MS pv ...", `hashfull`
// the permille of the table in use (shown only there): a score of MateShown
// and more counts the moves to mate above it. The classic search's flat mate
// score (ClassicMate) carries no distance: it is a mate counted from the line
// when the line shown ends in mate, and a centipawn score otherwise.
// Under UCI the caller gives only the moves of the line that are legal one
// after another from the root (a line can end in moves of another branch, which
// a UCI interface takes for a fault), and `line_mates` when the side to move
// after them all is mated.
void report_thinking(int depth, int score, Millis elapsed_ms, long long nodes, std::span<const Move> line,
                     int hashfull, bool line_mates = false);

// The score the classic search gives a forced mate, and the base above which
// a search shows a mate with its distance (100000 + moves to mate).
inline constexpr int ClassicMate = 10000;
inline constexpr int MateShown = 100000;

// How a score shown in a thinking line bounds the true one.
enum class ScoreBound { Exact, Lower, Upper };

// A thinking line with everything a UCI interface shows; `score` counts a mate
// as MateShown plus the moves to it, as report_thinking does.
struct ThinkingLine {
  int depth = 0;
  int seldepth = 0;
  int multipv = 1;  // which of the best lines (1 the best)
  int score = 0;
  ScoreBound bound = ScoreBound::Exact;
  Millis elapsed_ms = 0;
  long long nodes = 0;
  int hashfull = 0;  // permille of the table in use
  long long tbhits = -1;  // positions the endgame tables answered; shown under UCI when not negative
  std::span<const Move> line;
  // The chances of a win, a draw and a loss per mille, shown under UCI after the score when `has_wdl`.
  bool has_wdl = false;
  int win = 0;
  int draw = 0;
  int loss = 0;
};

// Under UCI "info depth D seldepth S multipv K score cp S|mate N
// [lowerbound|upperbound] [wdl W D L] nodes N nps N hashfull H [tbhits T] time MS pv ...", its line
// the legal moves as for report_thinking; otherwise the thinking line of report_thinking
// (a bound is not shown there).
void report_full_thinking(const ThinkingLine& thinking);

// Under UCI, while an iteration runs long: "info depth D seldepth S nodes N
// nps N hashfull H time MS"; nothing otherwise.
void report_progress(int depth, int seldepth, Millis elapsed_ms, long long nodes, int hashfull);

// Under UCI, the root move being searched: "info depth D currmove M
// currmovenumber K"; nothing otherwise.
void report_current_move(int depth, const Move& move, int number);

// "Exit move = depth.searched\n" at the end of a search (not under UCI, where
// the bestmove line ends it).
void report_search_end(int depth, int moves_searched);

// xboard's analysis status: "stat01: time nodes ply mvleft mvtot mvname\n",
// the time in centiseconds.
void report_status(Millis elapsed_ms, long long nodes, int depth, int moves_left, int moves_total,
                   const Move& current);

// A move in coordinates with a lower-case promotion letter (m the Mann), as
// UCI writes it, into `text` (at least 6 characters); returns its length.
int uci_move_text(const Move& move, char* text);

// A square as text: file letter and rank digit.
inline char file_letter(int square) { return static_cast<char>('a' + (square & 7)); }
inline int rank_digit(int square) { return square / 16 + 1; }

}  // namespace tarvok
