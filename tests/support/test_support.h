// Shared set-up for the tests: a fresh engine state with a fixed seed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "control/move.h"

namespace tarvok::testing {

// Runs the start-up builders (fixed seed) and resets every setting; the start position is on the board.
void reset_engine(unsigned int seed = 12345);

// reset_engine, then loads the FEN; fails the test when the FEN is rejected. Returns the side to move.
int setup(const std::string& fen);

// The square of a name such as "e4".
int square(const std::string& name);

// The first legal move of `color` from one named square to another; fails the test when there is none.
Move find_move(int color, const std::string& from, const std::string& to);

// Plays that move with make_move.
void play(int color, const std::string& from, const std::string& to);

// Plays the legal move with this text ("e2e4", "b7b8m"), recording the position
// in StateHistory first as the game loop does; fails the test when there is none.
void play(int color, const std::string& text);

// Every legal move of `color` in the position on the board.
MoveList legal_moves(int color);

// The two moves agree in every field: piece, squares, capture and special kind.
bool same_move(const Move& a, const Move& b);

// `move` is one of the legal moves of `color`.
bool is_legal(int color, const Move& move);

// `color` has no legal move and its King is attacked.
bool checkmated(int color);

// `color` has a move after which the opponent is checkmated.
bool has_mate_in_one(int color);

// A name for a parameterised test's case, so that a failure says which case
// failed: its index, then the letters and digits of `text` with every other run
// of characters as one underscore, cut at 40 characters.
std::string case_name(std::size_t index, std::string_view text);

}  // namespace tarvok::testing
