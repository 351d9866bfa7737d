// What the strong search remembers for ordering quiet moves: killer moves by
// ply and a history by side and squares, each search thread its own.
#pragma once

#include <array>

#include "control/move.h"
#include "control/types.h"
#include "strong/score.h"
#include "strong/table.h"

namespace tarvok::strong {

// Two quiet moves per ply that refuted a sibling position, newest first.
using KillerPair = std::array<PackedMove, 2>;
extern thread_local constinit std::array<KillerPair, MaxPly + 1> Killers;

// History[side][from64][to64]: how often the quiet move caused a cutoff lately, with gravity.
inline constexpr int HistoryLimit = 16384;
extern thread_local constinit std::array<std::array<std::array<int, 64>, 64>, 3> History;

inline int history_of(int side, const Move& m) { return History[side][square64(m.from)][square64(m.to)]; }

// Raises (bonus > 0) or lowers (bonus < 0) a quiet move's history; entries stay within ±HistoryLimit.
void credit_quiet(int side, const Move& m, int bonus);

// Makes `m` the newest killer of `ply`.
void add_killer(int ply, const Move& m);

// A new game: no killers, no history.
void clear_ordering_memory();

// A new search: no killers; the history of the last search counts half.
void start_ordering_memory();

}  // namespace tarvok::strong
