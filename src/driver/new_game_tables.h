// A new game's tables and position, built from every layer's own reset.
#pragma once

namespace tarvok {

// As start-up and the new command build them: init_hash_tables, an empty
// transposition table, new_game with the opening phase, init_piece_square,
// init_directions, and the strong style's tables emptied.
void build_new_game();

}  // namespace tarvok
