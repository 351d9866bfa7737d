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
// order they are played.
void report_thinking(int depth, int score, Millis elapsed_ms, long long nodes, std::span<const Move> line);

// xboard's analysis status: "stat01: time nodes ply mvleft mvtot mvname\n",
// the time in centiseconds.
void report_status(Millis elapsed_ms, long long nodes, int depth, int moves_left, int moves_total,
                   const Move& current);

// A square as text: file letter and rank digit.
inline char file_letter(int square) { return static_cast<char>('a' + (square & 7)); }
inline int rank_digit(int square) { return square / 16 + 1; }

}  // namespace tarvok
