// A new game's tables and position, built from every layer's own reset.
#pragma once

namespace tarvok {

// As start-up and the new command build them: init_hash_tables, an empty
// transposition table, new_game with the opening phase, init_piece_square,
// init_directions, and the strong style's tables emptied.
void build_new_game();

// After a position has been set up: the opening phase, an empty transposition
// table, a cleared HistoryTable and rebuilt base piece-square tables, as a new
// game has them, so that nothing of an earlier game's search or phase remains
// and the preparation before the next search finds the phase from the board.
void start_set_up_game();

}  // namespace tarvok
