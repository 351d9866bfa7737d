// A correction of the strong evaluation from what the search found: the static
// score of positions with the same pawns and side to move errs the same way
// often enough that the average error of the searched ones is worth adding back.
// Each search thread keeps its own table.
#pragma once

namespace tarvok::strong {

// The slot of the position's pawn structure in the correction table.
int pawn_slot();

// The static score `raw` of `side` to move, corrected by the pawn structure at `slot`.
int corrected_eval(int side, int slot, int raw);

// A search to `depth` found `searched` where the uncorrected static score was `raw`:
// the slot's correction moves toward the difference, the more the deeper the search.
void update_correction(int side, int slot, int raw, int searched, int depth);

// A new game: no corrections.
void clear_correction();

}  // namespace tarvok::strong
