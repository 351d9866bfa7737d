// The command interpreter: protocol and console commands, and typed moves.
#pragma once

namespace tarvok {

// Sentinels carried in chosen_move.from.
inline constexpr int SentinelGo = -2;
inline constexpr int SentinelSelf = -3;
inline constexpr int SentinelBack = -4;
inline constexpr int SentinelRemove = -5;    // take back a move pair
inline constexpr int SentinelPosition = -6;  // a new position was set up
inline constexpr int SentinelNone = -7;      // nothing to play: the loop decides the turn again

// The deepest perft the perft command runs (a harness may lower it to keep runs short).
extern int perft_command_max_depth;

// Reads lines until a legal move of `side` or a loop-changing command arrives
// and leaves it in chosen_move. At end of input chosen_move is all zero. With
// `until_drained` it also returns, with SentinelNone, once no complete line
// is waiting (after a search that input stopped: the waiting lines take effect).
void read_command(int side, bool until_drained = false);

// The words a typed line is made of, as the interface sends a move (e2e4,
// e7e8q): four square characters and an optional fifth.
bool looks_like_move(const char* word);

// The moves that xboard's exclude and include took out of the analysis of
// another position no longer count.
void forget_exclusions_elsewhere(int side);

// Ends the process with status 0 (quit and end of input). A harness may
// replace the action; it must not return to the caller.
extern void (*quit_action)();
[[noreturn]] void quit_engine();

}  // namespace tarvok
