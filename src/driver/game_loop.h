// Start-up and the game loop.
#pragma once

#include "control/move.h"
#include "position/position.h"

namespace tarvok {

// Unbuffered streams, defaults, the interrupt handler, the banner, the options
// and the tables of a new game.
void start_up(int argc, char** argv);

// The command-line options (messages follow the banner).
void read_options(int argc, char** argv);

// One search of the side to move under the interface's clock: the hard
// deadline is set from interface_clock and the input is polled while it runs
// (a `?` plays the best move so far, a stopping command abandons the search).
// Returns as root_search does; after it, stop_request says what input asked.
// A protocol front end calls it for every engine search.
int search_under_clock();

// One turn of the game loop: the engine's search or the user's input, then the move.
void play_turn();

// Turns until the process ends through quit or end of input.
[[noreturn]] void game_loop();

// Takes back the last played move of the current game, which is then no
// longer over; false (and nothing changes) when no move of this game has been
// played.
bool take_back();

// Every setting at its start value and a new game built with the random
// numbers seeded from `seed` (from the clock when 0): the state of a fresh
// process, for tests, tools and benchmarks that must repeat a run exactly.
void reset_engine(unsigned int seed);

// The most plies a game may reach: the search and the game-end test need room
// in the history above it.
inline constexpr int MaxGamePly = HistorySize - 2;

void on_interrupt(int signal_number);

// Called with the side and the move right before the loop makes a played move
// (a harness checks it against the legal moves); none by default.
extern void (*move_observer)(int side, const Move& move);

// Called at the start of every engine search, UCI's too, when set: a test
// harness bounds the search there (depth, time) so that any input ends.
extern void (*before_search)();

}  // namespace tarvok
