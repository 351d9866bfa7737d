// The command interpreter: protocol and console commands, and typed moves.
#pragma once

#include <cstdio>

namespace tarvok {

// Sentinels carried in chosen_move.from.
inline constexpr int SentinelGo = -2;
inline constexpr int SentinelSelf = -3;
inline constexpr int SentinelBack = -4;
inline constexpr int SentinelRemove = -5;    // take back a move pair
inline constexpr int SentinelPosition = -6;  // a new position was set up

// Where commands are read from (standard input unless a harness replaces it).
extern std::FILE* command_input;

// The deepest perft the perft command runs (a harness may lower it to keep runs short).
extern int perft_command_max_depth;

// Reads lines until a legal move of `side` or a loop-changing command arrives
// and leaves it in chosen_move. At end of input chosen_move is all zero.
void read_command(int side);

// Ends the process with status 0 (quit and end of input). A harness may
// replace the action; it must not return to the caller.
extern void (*quit_action)();
[[noreturn]] void quit_engine();

}  // namespace tarvok
