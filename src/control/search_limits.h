// What the interface said about time for the coming search, and the stop test
// that every search (classic and strong) polls while it runs.
#pragma once

#include "control/clock.h"

namespace tarvok {

// The clock as the interface last gave it. Unknown values keep their defaults.
struct InterfaceClock {
  Millis remaining_ms = -1;   // the engine's own clock (xboard `time`, UCI wtime/btime)
  Millis opponent_ms = -1;    // the opponent's clock (xboard `otim`)
  Millis increment_ms = 0;    // added after every move (xboard `level`, UCI winc/binc)
  int moves_to_go = 0;        // moves until the next time control; 0 = the rest of the game
  Millis move_time_ms = -1;   // a fixed time per move (xboard `st`, UCI movetime); -1 none
  int depth_limit = 0;        // a depth limit (xboard `sd`, UCI depth); 0 none
  bool infinite = false;      // search until told to stop (analysis, UCI go infinite)
};

extern InterfaceClock interface_clock;

// The moment (on now_ms) after which a running search must return at once with
// the best move found so far; a very large value when there is none.
extern Millis hard_deadline_ms;

inline constexpr Millis NoDeadline = 1LL << 60;

// True when the running search must return now: the hard deadline has passed,
// or input asked for it (a `?`, a command that stops the search, quit).
// Cheap enough to call every few thousand nodes.
bool search_must_stop();

}  // namespace tarvok
