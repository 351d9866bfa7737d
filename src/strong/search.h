// The strong style's alpha-beta search below the root: principal-variation search
// with a transposition table, null move, late-move reductions and quiescence.
#pragma once

#include <array>
#include <atomic>

#include "control/clock.h"
#include "control/move.h"
#include "strong/score.h"

namespace tarvok::strong {

// Everything a search writes is its thread's own (these tables, the ordering
// memory, the position); the search threads share only the table and the
// stop flag below.

// The best line found at each ply (a triangular table: row `ply` holds the line from that ply on).
extern thread_local constinit std::array<std::array<Move, MaxPly + 1>, MaxPly + 1> PrincipalLine;
extern thread_local constinit std::array<int, MaxPly + 1> PrincipalLength;

// The state of the running search that the nodes of one thread share.
struct SearchControl {
  bool main_thread = true;     // the main thread polls input and the clock; the others watch HelpersStop
  std::atomic<long long>* published_nodes = nullptr;  // where the thread shows its node count to the main thread
  long long nodes = 0;
  Millis stop_at = 0;          // the search stops when the clock reaches it (and `limited`)
  bool limited = false;
  bool stopped = false;        // set once the search must unwind
  int root_depth = 0;          // depth of the running iteration
  bool keep_first_iteration = true;  // only the hard deadline and input stop the first iteration
  bool crowded = false;        // more promoted pieces than pawns have gone: quiescence keeps to recaptures
  long long node_limit = 0;    // the search stops once all threads together have searched this many; 0 none
  long long helper_nodes_seen = 0;   // the helpers' nodes at the last poll
  int seldepth = 0;            // the deepest ply reached in the running iteration
  bool pondering = false;      // searching without a clock until the ponder hit
  Millis start_ms = 0;         // when the search started
  Millis next_report_ms = 0;   // a progress line is due then (the main thread under UCI)
};
extern thread_local constinit SearchControl Control;

// Nodes after which every strong search stops (0: no limit), for tools that
// play at a fixed number of nodes per move; the first iteration always finishes.
extern long long NodeLimit;

// Set by the main thread when the helper threads must stop.
extern std::atomic<bool> HelpersStop;

// Prepares the main thread's control for a new search that may run until `stop_at` when `limited`.
void start_search(bool limited, Millis stop_at);

// Prepares a helper thread's control; its node count is published to `published`.
void start_helper_search(std::atomic<long long>* published);

// Score of the position with `side` to move, searched to `depth` plies in the
// window (alpha, beta); `ply` counts from the root, `in_check` tells whether
// `side`'s King is attacked. Returns 0 with Control.stopped set when time ran out.
int alpha_beta(int side, int depth, int alpha, int beta, int ply, bool in_check, bool null_allowed);

// Captures only, from a stand-pat score, skipping captures that lose material;
// every evasion when `in_check`. On a crowded board only recaptures on
// `recapture_square` deep below the horizon.
int quiescence(int side, int alpha, int beta, int ply, bool in_check, int recapture_square = -1);

// A new game: the table and the ordering memory emptied.
void clear_strong_tables();

// True when the position repeats one since the last capture or pawn move, or fifty moves passed without one.
bool drawn_by_rule();

// Appends `m` and the line below it (row ply + 1) as the line of `ply`.
void update_line(int ply, const Move& m);

// Computes the late-move reductions again from ReductionBase and ReductionDivisor,
// after a tuning build has changed them.
void refill_reductions();

// The late-move reduction for the `move_number`-th move at `depth`.
int late_move_reduction(int depth, int move_number);

}  // namespace tarvok::strong
