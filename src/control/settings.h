// Engine settings, switches and the per-turn bookkeeping of the game loop.
#pragma once

#include <ctime>

#include "control/move.h"
#include "control/types.h"

namespace tarvok {

inline constexpr int DefaultTimeBudget = 33554432;

extern int time_budget;         // whole seconds a search may use
extern int max_depth;           // deepest iteration of the root search
extern int computer_side;       // the side the engine plays
extern int side_to_move;
extern int show_board;
extern int show_stats;
extern int play_both;
extern int force_mode;
extern int xboard_mode;
extern int draw_claim_enabled;
extern int resign_enabled;
extern int game_over;
extern int search_go;

extern int node_count;
extern int tt_hits;
extern int tt_adds;
extern std::time_t turn_start;
extern int turn_seconds;

extern Move chosen_move;
extern Move no_move;

// The ply at which the current game (or the set-up position) began; nothing
// before it may be taken back.
extern int game_start_ply;

// Every setting back to its start-up value (used at start-up and by tests).
void reset_settings();

}  // namespace tarvok
