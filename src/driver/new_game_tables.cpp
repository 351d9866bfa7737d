/*
 * Puts the shared search tables and the game phase back to their opening state, for a new game or
 * for a position already set up.
 */
#include "driver/new_game_tables.h"

#include "driver/strong_play.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "position/attack.h"
#include "position/new_game.h"
#include "search/transposition.h"

namespace tarvok {

void build_new_game() {
  init_hash_tables();
  tt_clear();
  new_game();
  game_phase = 0;
  init_piece_square();
  init_directions();
  strong_new_game();
}

void start_set_up_game() {
  tt_clear();
  game_phase = 0;
  init_piece_square();
}

}  // namespace tarvok
