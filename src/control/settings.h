// Engine settings, switches and the per-turn bookkeeping of the game loop.
#pragma once

#include "control/clock.h"
#include "control/move.h"
#include "control/types.h"

namespace tarvok {

// 33554432 seconds (more than a year): the depth is the working limit.
inline constexpr Millis DefaultTimeBudget = 33554432LL * 1000;

extern Millis time_budget;      // milliseconds a search may use
extern int max_depth;           // deepest iteration of the root search
extern int computer_side;       // the side the engine plays
extern int side_to_move;
extern int show_board;
extern int show_stats;
extern int play_both;
extern int force_mode;
extern int xboard_mode;
extern int analysis_mode;       // xboard analysis: endless searches, no move played
extern int uci_mode;            // the session speaks UCI (its first command was uci)
extern int command_lines_read;  // command lines read so far: only the first may choose UCI
extern int draw_claim_enabled;
extern int resign_enabled;
extern int game_over;
extern int search_go;
extern int ponder_enabled;      // the engine may think on the opponent's time (UCI Ponder, xboard hard/easy)

extern int node_count;
extern int tt_hits;
extern int tt_adds;
extern Millis turn_start;       // now_ms at the start of the turn
extern int turn_seconds;        // whole seconds the last played turn took, at least 1
extern Millis turn_ms;          // milliseconds the last played turn took, at least 1

// Which length of the last played turn the quiescence search compares with
// the budget before it stands pat without looking at captures.
enum class StandPatReading { WholeSeconds, Milliseconds };
extern StandPatReading stand_pat_reading;

extern Move chosen_move;
extern Move no_move;

// The ply at which the current game (or the set-up position) began; nothing
// before it may be taken back.
extern int game_start_ply;

// Every setting back to its start-up value (used at start-up and by tests).
void reset_settings();

}  // namespace tarvok
