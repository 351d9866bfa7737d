// The strong style's transposition table, shared by every search thread of an
// engine: clusters of four entries, replaced by depth and age, sized at run time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvok::strong {

enum Bound : std::uint8_t { BoundNone = 0, BoundUpper = 1, BoundLower = 2, BoundExact = 3 };

// A move as the table keeps it: the board's sixteen bits (strong/board/move.h).
using PackedMove = std::uint16_t;
inline constexpr PackedMove NoPackedMove = 0;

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

// Gives a table's memory back with the alignment it was taken with.
struct TableRelease {
  std::size_t alignment = alignof(TableCluster);
  void operator()(TableCluster* p) const;
};

class TranspositionTable {
 public:
  TranspositionTable() = default;
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // Sets the table to `megabytes` (1 to MaxTableMb), emptied. Never called during a
  // search. On failure the old table stays and `error` says why.
  bool resize(int megabytes, std::string& error);
  int megabytes() const { return megabytes_; }

  // Every entry emptied, using `threads` threads for a large table.
  void clear(int threads = 1);

  // Starts a new search: entries of earlier searches become the first to be replaced.
  void new_search();

  // Finds the entry for `key`; false when there is none.
  bool probe(std::uint64_t key, TableEntry& entry) const;

  // Stores a result, keeping the deeper of the same position's entries and
  // otherwise replacing the shallowest, oldest entry of the cluster.
  void store(std::uint64_t key, int depth, int score, Bound bound, PackedMove move);

  // Brings the cluster of `key` toward the cache before it is probed.
  void prefetch(std::uint64_t key) const { __builtin_prefetch(&cluster_of(key)); }

  // Permille of a sample of entries written by the current search.
  int fill_permille() const;

 private:
  const TableCluster& cluster_of(std::uint64_t key) const {
    return clusters_[static_cast<std::uint64_t>((static_cast<unsigned __int128>(key) * cluster_count_) >> 64)];
  }
  TableCluster& cluster_of(std::uint64_t key) {
    return clusters_[static_cast<std::uint64_t>((static_cast<unsigned __int128>(key) * cluster_count_) >> 64)];
  }
  void adopt(TableCluster* table, int mb);
  void ensure();

  std::unique_ptr<TableCluster[], TableRelease> clusters_;
  std::uint64_t cluster_count_ = 0;
  int megabytes_ = DefaultTableMb;
  std::uint8_t age_ = 0;  // six bits are stored
  // Whether any entry has been written since the last clearing, so that a table
  // that was never used costs no clearing.
  std::atomic<bool> written_{false};
};

}  // namespace tarvok::strong
