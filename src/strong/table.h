// The strong style's transposition table, shared by every search thread:
// clusters of four entries, replaced by depth and age, sized at run time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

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

// What an entry holds, unpacked.
struct TableEntry {
  PackedMove move = NoPackedMove;  // best or refuting move, NoPackedMove when none
  int score = 0;                   // mate scores relative to this node
  int depth = 0;
  Bound bound = BoundNone;
};

// An entry is two words written without a lock: the key XOR the data, and the
// data. A reader whose key does not come out of the XOR has caught an entry
// that another thread was writing, and treats it as absent.
struct TableSlot {
  std::atomic<std::uint64_t> key_xor_data{0};
  std::atomic<std::uint64_t> data{0};
};

inline constexpr int ClusterSize = 4;
struct alignas(64) TableCluster {
  TableSlot slots[ClusterSize];
};
static_assert(sizeof(TableCluster) == 64);

inline constexpr int DefaultTableMb = 64;
inline constexpr int MaxTableMb = 65536;

// Sets the table to `megabytes` (1 to MaxTableMb), emptied. Never called during a
// search. On failure the old table stays and `error` says why.
bool resize_table(int megabytes, std::string& error);

// The table's size in MB.
int table_megabytes();

// Every entry emptied, using `threads` threads for a large table.
void clear_table(int threads = 1);

// Starts a new search: entries of earlier searches become the first to be replaced.
void age_table();

// Finds the entry for `key`; false when there is none.
bool probe_table(std::uint64_t key, TableEntry& entry);

// Stores a result, keeping the deeper of the same position's entries and
// otherwise replacing the shallowest, oldest entry of the cluster.
void store_table(std::uint64_t key, int depth, int score, Bound bound, PackedMove move);

// Prefetches the cluster of `key` into the cache.
void prefetch_table(std::uint64_t key);

// Permille of the first thousand entries written by the current search.
int table_fill_permille();

}  // namespace tarvok::strong
