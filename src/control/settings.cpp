/*
 * Defines the shared variables through which the command reader steers play and search, and one
 * function that restores them. reset_settings writes the start-up values a second time, so a
 * default changed at its definition must be changed there too.
 */
#include "control/settings.h"

#include "control/search_limits.h"
#include "control/style.h"

namespace tarvok {

Millis time_budget = DefaultTimeBudget;
int max_depth = 4;
int computer_side = Black;
int side_to_move = White;
int show_board = 1;
int show_stats = 1;
int play_both = 0;
int force_mode = 0;
int xboard_mode = 0;
int analysis_mode = 0;
int uci_mode = 0;
// read_command raises this before testing for uci, so that word opens a UCI session only while the
// count is exactly 1.
int command_lines_read = 0;
int draw_claim_enabled = 1;
int resign_enabled = 1;
int game_over = 0;
int search_go = 0;
int ponder_enabled = 0;

int node_count = 0;
int tt_hits = 0;
int tt_adds = 0;
Millis turn_start = 0;
int turn_seconds = 0;
Millis turn_ms = 0;
StandPatReading stand_pat_reading = StandPatReading::WholeSeconds;

Move chosen_move{};
// Template for sentinels: return_sentinel copies it to chosen_move and then overwrites from.
Move no_move{0, 0, -1, -1, 0, 0, 0, 0};
int game_start_ply = 0;

void reset_settings() {
  time_budget = DefaultTimeBudget;
  max_depth = 4;
  computer_side = Black;
  side_to_move = White;
  show_board = 1;
  show_stats = 1;
  play_both = 0;
  force_mode = 0;
  xboard_mode = 0;
  analysis_mode = 0;
  uci_mode = 0;
  command_lines_read = 0;
  draw_claim_enabled = 1;
  resign_enabled = 1;
  game_over = 0;
  search_go = 0;
  ponder_enabled = 0;
  node_count = 0;
  tt_hits = 0;
  tt_adds = 0;
  turn_seconds = 0;
  turn_ms = 0;
  game_start_ply = 0;
  play_style = Style::Classic;
  style_from_command_line = false;
  interface_clock = InterfaceClock{};
  hard_deadline_ms = NoDeadline;
  root_filter = RootFilter{};
  search_pondering = false;
}

}  // namespace tarvok
