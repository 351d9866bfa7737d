// The transposition table: one entry per HashA, verified by HashB, always replaced.
#pragma once

#include <array>
#include <cstdint>

#include "position/position.h"

namespace tarvok {

struct TranspositionEntry {
  std::int32_t key;    // HashB of the position after the move
  std::int32_t score;  // the move's score for the side that made it, one point weaker for bounds
  std::int16_t depth;  // remaining depth of the node that made the move
  std::int8_t side;    // the colour that made the move
  std::int8_t bound;   // 0 exact, 1 upper bound, 2 lower bound, 99 reset
};
static_assert(sizeof(TranspositionEntry) == 12);

inline constexpr int TableSize = 2000000;
inline constexpr int BoundExact = 0;
inline constexpr int BoundUpper = 1;
inline constexpr int BoundLower = 2;

extern std::array<TranspositionEntry, TableSize> TranspositionTable;

inline constexpr int BoundReset = 99;

// Every entry gets depth -100 and bound BoundReset, so none is usable.
void tt_clear();

// How many of a thousand entries spread evenly over the table hold a stored
// move (none was reset since), in permille; reads the table only.
int tt_fill_permille();

// The entry at HashA when it is usable by `side` at `depth`, else nullptr.
inline const TranspositionEntry* tt_probe(int side, int depth) {
  const TranspositionEntry& entry = TranspositionTable[GameState.HashA];
  if (depth <= entry.depth && entry.key == GameState.HashB && entry.side == side) return &entry;
  return nullptr;
}

// Overwrites the entry at HashA with the move's score classified against (alpha, beta).
inline void tt_store(int side, int depth, int score, int alpha, int beta) {
  TranspositionEntry& entry = TranspositionTable[GameState.HashA];
  entry.key = GameState.HashB;
  entry.depth = static_cast<std::int16_t>(depth);
  entry.side = static_cast<std::int8_t>(side);
  if (score <= alpha) {
    entry.bound = BoundUpper;
    entry.score = score + 1;
  } else if (score < beta) {
    entry.bound = BoundExact;
    entry.score = score;
  } else {
    entry.bound = BoundLower;
    entry.score = score - 1;
  }
}

}  // namespace tarvok
