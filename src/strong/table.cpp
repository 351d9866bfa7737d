#include "strong/table.h"

#include <algorithm>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace tarvok::strong {

namespace {

struct ClusterDeleter {
  void operator()(TableCluster* p) const { ::operator delete[](p, std::align_val_t{alignof(TableCluster)}); }
};

std::unique_ptr<TableCluster[], ClusterDeleter> clusters;
std::uint64_t cluster_count = 0;
int megabytes = DefaultTableMb;
std::uint8_t current_age = 0;  // six bits are stored
// Whether any entry has been written since the last clearing, so that a table
// that was never used costs no clearing.
std::atomic<bool> written{false};

// Data word: move (16 bits), score (16), depth (8), bound (2), age (6).
std::uint64_t pack(const TableEntry& e, std::uint8_t age) {
  return static_cast<std::uint64_t>(e.move) | static_cast<std::uint64_t>(static_cast<std::uint16_t>(e.score)) << 16 |
         static_cast<std::uint64_t>(static_cast<std::uint8_t>(static_cast<std::int8_t>(e.depth))) << 32 |
         static_cast<std::uint64_t>(e.bound) << 40 | static_cast<std::uint64_t>(age & 63) << 42;
}
TableEntry unpack(std::uint64_t data) {
  TableEntry e;
  e.move = static_cast<PackedMove>(data & 0xffff);
  e.score = static_cast<std::int16_t>((data >> 16) & 0xffff);
  e.depth = static_cast<std::int8_t>((data >> 32) & 0xff);
  e.bound = static_cast<Bound>((data >> 40) & 3);
  return e;
}
std::uint8_t age_of(std::uint64_t data) { return static_cast<std::uint8_t>((data >> 42) & 63); }

// Room for `mb` MB of clusters, not yet touched: clearing (spread over the threads) does that.
TableCluster* allocate(int mb) {
  const std::size_t bytes = static_cast<std::size_t>(mb) * 1024 * 1024;
  return static_cast<TableCluster*>(::operator new[](bytes, std::align_val_t{alignof(TableCluster)}, std::nothrow));
}

void adopt(TableCluster* table, int mb) {
  clusters.reset(table);
  cluster_count = static_cast<std::uint64_t>(mb) * 1024 * 1024 / sizeof(TableCluster);
  megabytes = mb;
  written = true;  // the new memory holds nothing yet
}

// Any table size works: the cluster is the high half of key × count.
TableCluster& cluster_of(std::uint64_t key) {
  return clusters[static_cast<std::uint64_t>((static_cast<unsigned __int128>(key) * cluster_count) >> 64)];
}

void ensure_table() {
  if (clusters) return;
  TableCluster* table = allocate(megabytes);
  if (table) {
    adopt(table, megabytes);
  } else {
    adopt(allocate(1), 1);
  }
  clear_table(1);
}

}  // namespace

bool resize_table(int mb, std::string& error) {
  if (mb < 1 || mb > MaxTableMb) {
    error = "the table size must be 1 to " + std::to_string(MaxTableMb) + " MB";
    return false;
  }
  if (clusters && mb == megabytes) return true;
  TableCluster* table = allocate(mb);
  if (!table && clusters) {
    // Perhaps only without the old table: then the old one is made anew if the new one fails.
    const int old_mb = megabytes;
    clusters.reset();
    table = allocate(mb);
    if (!table) adopt(allocate(old_mb), old_mb);
  }
  if (!table) {
    error = "cannot allocate a table of " + std::to_string(mb) + " MB; the table keeps " +
            std::to_string(megabytes) + " MB";
    if (clusters) clear_table(1);
    return false;
  }
  adopt(table, mb);
  clear_table(1);
  return true;
}

int table_megabytes() { return megabytes; }

void clear_table(int threads) {
  if (!clusters) {
    current_age = 0;
    return;
  }
  if (!written.exchange(false)) return;
  current_age = 0;
  const std::uint64_t count = cluster_count;
  TableCluster* base = clusters.get();
  auto clear_range = [base](std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t i = first; i < last; ++i) new (&base[i]) TableCluster{};
  };
  // Small tables are quicker cleared than a thread is started.
  const int used = count < (1u << 18) ? 1 : std::clamp(threads, 1, 256);
  if (used == 1) {
    clear_range(0, count);
    return;
  }
  std::vector<std::thread> workers;
  const std::uint64_t share = count / static_cast<std::uint64_t>(used) + 1;
  for (int t = 0; t < used; ++t) {
    const std::uint64_t first = std::min(count, share * static_cast<std::uint64_t>(t));
    const std::uint64_t last = std::min(count, first + share);
    workers.emplace_back(clear_range, first, last);
  }
  for (std::thread& worker : workers) worker.join();
}

void age_table() {
  ensure_table();
  current_age = static_cast<std::uint8_t>((current_age + 1) & 63);
}

bool probe_table(std::uint64_t key, TableEntry& entry) {
  const TableCluster& cluster = cluster_of(key);
  for (const TableSlot& slot : cluster.slots) {
    const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
    const std::uint64_t check = slot.key_xor_data.load(std::memory_order_relaxed);
    if ((check ^ data) != key) continue;
    entry = unpack(data);
    if (entry.bound == BoundNone) return false;
    return true;
  }
  return false;
}

void store_table(std::uint64_t key, int depth, int score, Bound bound, PackedMove move) {
  TableCluster& cluster = cluster_of(key);
  TableSlot* target = &cluster.slots[0];
  std::uint64_t target_data = target->data.load(std::memory_order_relaxed);
  bool same = false;
  int worst = 1 << 30;
  for (TableSlot& slot : cluster.slots) {
    const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
    const std::uint64_t check = slot.key_xor_data.load(std::memory_order_relaxed);
    const TableEntry held = unpack(data);
    if (held.bound == BoundNone || (check ^ data) == key) {
      target = &slot;
      target_data = data;
      same = held.bound != BoundNone;
      break;
    }
    // Shallow entries of old searches go first.
    const int age_gap = (current_age - age_of(data)) & 63;
    const int worth = held.depth - 8 * age_gap;
    if (worth < worst) {
      worst = worth;
      target = &slot;
      target_data = data;
    }
  }
  const TableEntry old = unpack(target_data);
  // A shallower result of the same position keeps the deeper one, unless it is exact
  // or the old one comes from an earlier search.
  if (same && bound != BoundExact && depth < old.depth - 2 && age_of(target_data) == current_age) return;
  if (move == NoPackedMove && same) move = old.move;
  if (!written.load(std::memory_order_relaxed)) written.store(true, std::memory_order_relaxed);
  TableEntry e;
  e.move = move;
  e.score = score;
  e.depth = std::clamp(depth, -100, 120);
  e.bound = bound;
  const std::uint64_t data = pack(e, current_age);
  target->data.store(data, std::memory_order_relaxed);
  target->key_xor_data.store(key ^ data, std::memory_order_relaxed);
}

void prefetch_table(std::uint64_t key) { __builtin_prefetch(&cluster_of(key)); }

int table_fill_permille() {
  if (!clusters) return 0;
  int used = 0;
  const std::uint64_t sample = std::min<std::uint64_t>(250, cluster_count);
  for (std::uint64_t i = 0; i < sample; ++i) {
    for (const TableSlot& slot : clusters[i].slots) {
      const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
      used += unpack(data).bound != BoundNone && age_of(data) == current_age;
    }
  }
  return static_cast<int>(used * 1000 / (sample * ClusterSize));
}

}  // namespace tarvok::strong
