// The static evaluation.
#pragma once

namespace tarvok {

// Score of the position for `side`; adds its structural terms into GameState's positional sums.
int evaluate(int side);

// The mating-phase term: 80 - 10 * edge distance of the enemy King - 5 * King distance.
int king_chase_score(int side);

// How often the current HashA occurs at ply, ply - 2, ... down to last_irreversible.
int repetition_count();

}  // namespace tarvok
