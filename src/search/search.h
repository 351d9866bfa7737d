// The alpha-beta search with check extension and quiescence.
#pragma once

#include <array>

#include "control/move.h"

namespace tarvok {

// A line of play: moves in slots 1..count, the first move of the line in slot count.
struct PvLine {
  int count;
  std::array<Move, 50> moves;
};

inline constexpr int PvCapacity = 49;

// Copies the first `count` moves of `from` below `move` into `line`. When the
// line is full the deepest move gives way, so the first moves are kept.
void extend_line(PvLine& line, const PvLine& from, const Move& move);

// Set by the root search when the board holds more promoted pieces than any
// game makes: quiescence then stops a few plies below the horizon.
extern bool crowded_board;

// Fail-soft negamax; `mover` made the move that led here. Score from the side to move.
int search(int mover, int depth, int alpha, int beta, PvLine& line);

// History credit saturates instead of overflowing.
void credit_history(const Move& move, int increment);

}  // namespace tarvok
