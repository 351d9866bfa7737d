// The strong search's thinking lines, written through the engine's reporting
// functions, which take the control layer's move records.
#pragma once

#include <span>
#include <vector>

#include "control/clock.h"
#include "control/move.h"
#include "control/report.h"
#include "strong/board/position.h"
#include "strong/worker.h"

namespace tarvok::strong {

// The score as the interface shows it: a mate as 100000 plus the moves to it.
int shown_score(int score);

// The move as a record of the control layer (0x88 squares, the promotion piece
// or -1 for en passant in `special`, the mover's type when `pos` is the
// position it is played in).
tarvok::Move reported_move(const Position& pos, Move m);

// The thinking line of report_thinking for `line` played from `root`.
void print_thinking_line(const Position& root, int depth, int score, Millis elapsed_ms, long long nodes,
                         const std::vector<Move>& line, int hashfull);

// A root move's line as report_full_thinking shows it, with the chances of a
// win, a draw and a loss when `show_wdl`.
void report_root_line(const Position& root, const RootMove& rm, int depth, int multipv, ScoreBound bound,
                      Millis elapsed_ms, long long nodes, int hashfull, bool show_wdl, long long tbhits = -1);

}  // namespace tarvok::strong
