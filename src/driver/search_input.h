// What a line that arrives while the engine thinks does under the xboard and
// console protocol: the classification it gives the input reader, and the
// status line of analysis.
#pragma once

#include <string_view>

#include "control/input.h"

namespace tarvok {

// quit ends the engine as soon as the search has unwound; `?` plays the best
// move so far; new, force, result, setboard, undo, remove, white and black
// stop the search without a move and then take effect; in analysis `.` is answered at once and every other command stops
// the search so that it takes effect (the analysis then starts again).
// Everything else waits, in order, until the search is over.
LineVerdict xboard_search_input(std::string_view line);

// While the engine ponders on the reply `expected` (coordinates, as xboard
// sends moves): that move is the ponder hit (the clock starts, the line is
// taken), `time` and `otim` set the clocks (and are taken), `hint` is
// answered with the expected move, and every other line
// ends the pondering and then takes effect. After the hit, as
// xboard_search_input.
LineVerdict xboard_ponder_input(std::string_view line);
extern char ponder_expected[8];

// "stat01: ..." from what the running (or the last) search reports.
void report_analysis_status();

}  // namespace tarvok
