// The front ends' link to the strong style: the process's strong engine, the
// game's position handed to it as a value (the position the game started from
// and the moves played since), and its search under the interface's clock.
#pragma once

#include <string>

#include "control/move.h"
#include "strong/board/position.h"
#include "strong/engine.h"

namespace tarvok {

// The strong engine that the interfaces of this process drive.
strong::Engine& strong_engine();

// The game starts here: the current position, `side` to move, is the one the
// moves of the game are played from (a new game, a set-up position).
void mark_game_start(int side);

// The game's current position on the strong board, `side` to move: the
// game's start position with the game's moves played, so that it knows the
// repetitions.
strong::Position game_position(int side);

// What the last strong search found in its last completed iteration.
struct StrongSummary {
  int depth = 0;
  int score = 0;  // the search's own score (mate scores count plies from the root)
  long long nodes = 0;
  bool has_ponder = false;  // the reply expected to the chosen move
  Move ponder{};
};
extern StrongSummary last_strong_search;

// Searches the game's position for `side` with the strong style under the
// interface's clock and limits and leaves the choice in chosen_move. Returns 0
// when chosen_move was written, 1 when there is no move to play (the game is
// over, the side has no legal move, or input asked for no move).
int strong_root_search(int side);

// Points the strong style at the endgame tables in `directory` ("" or
// "<empty>": none) and tells the user what it found there.
void set_tablebase_path(const std::string& directory);
// Tells the user of table files the searches had to leave aside.
void report_tablebase_messages();

// Forgets everything the strong search learnt in the previous game.
void strong_new_game();

// The strong board's move as the game's move record of the classic board, by
// its squares and promotion: one of the legal moves of `side` there.
bool classic_move(int side, strong::Move m, Move& found);

}  // namespace tarvok
