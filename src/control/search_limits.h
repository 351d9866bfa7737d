// What the interface said about time for the coming search, the hard limit
// taken from it, and the stop test that every search (classic and strong)
// polls while it runs.
#pragma once

#include <array>

#include "control/clock.h"
#include "control/input.h"
#include "control/move.h"

namespace tarvok {

// The clock as the interface last gave it. Unknown values keep their defaults.
struct InterfaceClock {
  Millis remaining_ms = -1;   // the engine's own clock (xboard `time`, UCI wtime/btime)
  Millis opponent_ms = -1;    // the opponent's clock (xboard `otim`)
  Millis increment_ms = 0;    // added after every move (xboard `level`, UCI winc/binc)
  int moves_to_go = 0;        // moves until the next time control; 0 = the rest of the game
  Millis move_time_ms = -1;   // a fixed time per move (xboard `st`, UCI movetime); -1 none
  int depth_limit = 0;        // a depth limit (xboard `sd`, UCI depth); 0 none
  long long node_limit = 0;   // stop after about this many nodes (UCI nodes); 0 none
  int mate_limit = 0;         // stop once a mate in this many moves or fewer is found (UCI mate); 0 none
  bool infinite = false;      // search until told to stop (analysis, UCI go infinite)
  // xboard's `level`: moves per period (0: the whole game) and the base time.
  int level_moves = 0;
  Millis level_base_ms = -1;
};

extern InterfaceClock interface_clock;

// The root moves a search may play: all of them, only the listed ones (UCI
// searchmoves, xboard `exclude all` followed by `include`), or all but the
// listed ones (xboard `exclude`).
struct RootFilter {
  bool only_listed = false;
  int count = 0;
  std::array<Move, MAX_MOVES> moves{};

  bool active() const { return only_listed || count > 0; }
  bool allows(const Move& m) const;
  // Puts the move on the list or takes it off (nothing when it is there already, or not there).
  void list(const Move& m);
  void unlist(const Move& m);
  // xboard's include/exclude of one move: in or out of the root.
  void include(const Move& m) { only_listed ? list(m) : unlist(m); }
  void exclude(const Move& m) { only_listed ? unlist(m) : list(m); }
};

extern RootFilter root_filter;

// Removes the root moves that root_filter does not allow, keeping the order of
// the others; a filter that would leave no move leaves the list as it is.
void filter_root_moves(MoveList& root);

// The moment (on now_ms) after which a running search must return at once with
// the best move found so far; a very large value when there is none.
extern Millis hard_deadline_ms;

inline constexpr Millis NoDeadline = 1LL << 60;

// Kept free on the engine's own clock for the move line to reach the interface.
inline constexpr Millis ClockSafetyMs = 30;

// Kept back in addition from the clock and from a fixed time per move that a
// UCI interface gives (its Move Overhead option), for an interface or a
// network that is slow to pass the move on: 0 to MaxMoveOverheadMs.
extern int move_overhead_ms;
inline constexpr int MaxMoveOverheadMs = 5000;

// How long a search may run at most under this clock: a third of the
// remaining clock less the safety margin (never below a tenth of it), and
// never longer than a fixed time per move; NoDeadline without either or
// while searching endlessly.
Millis hard_limit_ms(const InterfaceClock& clock);

// Sets hard_deadline_ms for a search that starts at `start` from the
// interface's clock and clears the stop requests of the previous search.
void begin_search_limits(Millis start);

// True while the running search ponders: it searches the position after the
// reply it expects, with no clock, until the interface says that reply was
// played (ponder_hit) or stops it. Set before the search starts.
extern bool search_pondering;

// When the pondering search became the engine's own (-1 when it has not).
extern Millis ponder_hit_ms;

// The expected reply was played: the search goes on under the interface's
// clock, which counts from now. Nothing when the search is not pondering.
void ponder_hit();

// The strongest stop that input has asked of the running search.
extern SearchStop stop_request;

// Set once search_must_stop has answered true; a search unwinds while it holds.
extern bool search_stopped;

// The game loop switches this on around an engine search so that the stop test
// polls the input; tests that call a search directly leave it off.
extern bool poll_input_during_search;

// True when the running search must return now: the hard deadline has passed,
// the node limit is reached (counted by node_count), or input asked for it (a
// `?`, a command that stops the search, quit).
// Cheap enough to call every few thousand nodes.
bool search_must_stop();

// What the running search is doing, for status lines (xboard's `.`).
struct SearchProgress {
  Millis start_ms = 0;
  int depth = 0;          // the iteration being searched
  int moves_total = 0;    // root moves
  int moves_searched = 0; // root moves finished in this iteration
  Move current{};         // the root move being searched
};
extern SearchProgress search_progress;

}  // namespace tarvok
