// The strong style's transposition table: clusters of four entries, replaced by depth and age.
#pragma once

#include <array>
#include <cstdint>

#include "control/move.h"
#include "control/types.h"

namespace tarvok::strong {

enum Bound : std::uint8_t { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

// A move in 16 bits: from (7 bits), to (7 bits) and the promotion piece minus Mann (2 bits).
using PackedMove = std::uint16_t;
inline constexpr PackedMove NoPackedMove = 0;

inline PackedMove pack_move(const Move& m) {
  const int promotion = m.special >= Mann ? m.special - Mann : 0;
  return static_cast<PackedMove>(m.from | (m.to << 7) | (promotion << 14));
}
// True when the packed move names `m` (an en-passant capture is named by its squares alone).
inline bool same_move(PackedMove packed, const Move& m) {
  return packed != NoPackedMove && packed == pack_move(m);
}

struct TableEntry {
  std::uint32_t check;  // the upper half of the position key
  PackedMove move;      // best or refuting move, NoPackedMove when none
  std::int16_t score;   // mate scores relative to this node
  std::int8_t depth;
  std::uint8_t bound;
  std::uint8_t age;     // the search that wrote the entry
  std::uint8_t unused;
};
static_assert(sizeof(TableEntry) == 12);

inline constexpr int ClusterSize = 4;
struct alignas(64) TableCluster {
  std::array<TableEntry, ClusterSize> entries;
};

inline constexpr std::uint64_t ClusterCount = 1u << 19;  // 32 MB

// The key of the global position with `side` to move: the two board keys, the
// side, the castling rights and the en-passant square, mixed into 64 bits.
std::uint64_t position_key(int side);

// Every entry emptied (a new game).
void clear_table();

// Starts a new search: entries of earlier searches become the first to be replaced.
void age_table();

// The entry for `key`, or nullptr.
const TableEntry* probe_table(std::uint64_t key);

// Stores a result, keeping the deeper of the same position's entries and
// otherwise replacing the shallowest, oldest entry of the cluster.
void store_table(std::uint64_t key, int depth, int score, Bound bound, PackedMove move);

// Prefetches the cluster of `key` into the cache.
void prefetch_table(std::uint64_t key);

// Permille of the first thousand entries written by the current search.
int table_fill_permille();

}  // namespace tarvok::strong
