#include "strong/table.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <thread>
#include <vector>

namespace tarvok::strong {

namespace {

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

// Tables of 2 MB and more are aligned to 2 MB and offered to the kernel for
// huge pages: a probe's first load is the search's costliest memory access,
// and huge pages spare it most address-translation misses.
constexpr std::size_t HugePage = 2 * 1024 * 1024;

std::size_t alignment_for(std::size_t bytes) { return bytes >= HugePage ? HugePage : alignof(TableCluster); }

// Room for `mb` MB of clusters, not yet touched: clearing (spread over the threads) does that.
TableCluster* allocate(int mb) {
  const std::size_t bytes = static_cast<std::size_t>(mb) * 1024 * 1024;
  void* memory = ::operator new[](bytes, std::align_val_t{alignment_for(bytes)}, std::nothrow);
#ifdef MADV_HUGEPAGE
  if (memory && bytes >= HugePage) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<TableCluster*>(memory);
}

}  // namespace

void TableRelease::operator()(TableCluster* p) const {
  ::operator delete[](p, std::align_val_t{alignment});
}

void TranspositionTable::adopt(TableCluster* table, int mb) {
  clusters_.reset(table);
  clusters_.get_deleter().alignment = alignment_for(static_cast<std::size_t>(mb) * 1024 * 1024);
  cluster_count_ = static_cast<std::uint64_t>(mb) * 1024 * 1024 / sizeof(TableCluster);
  megabytes_ = mb;
  written_ = true;  // the new memory holds nothing yet
}

void TranspositionTable::ensure() {
  if (clusters_) return;
  TableCluster* table = allocate(megabytes_);
  if (table) {
    adopt(table, megabytes_);
  } else {
    adopt(allocate(1), 1);
  }
  clear(1);
}

bool TranspositionTable::resize(int mb, std::string& error) {
  if (mb < 1 || mb > MaxTableMb) {
    error = "the table size must be 1 to " + std::to_string(MaxTableMb) + " MB";
    return false;
  }
  if (clusters_ && mb == megabytes_) return true;
  TableCluster* table = allocate(mb);
  if (!table && clusters_) {
    // Perhaps only without the old table: then the old one is made anew if the new one fails.
    const int old_mb = megabytes_;
    clusters_.reset();
    table = allocate(mb);
    if (!table) adopt(allocate(old_mb), old_mb);
  }
  if (!table) {
    error = "cannot allocate a table of " + std::to_string(mb) + " MB; the table keeps " +
            std::to_string(megabytes_) + " MB";
    if (clusters_) clear(1);
    return false;
  }
  adopt(table, mb);
  clear(1);
  return true;
}

void TranspositionTable::clear(int threads) {
  if (!clusters_) {
    age_ = 0;
    return;
  }
  if (!written_.exchange(false)) return;
  age_ = 0;
  const std::uint64_t count = cluster_count_;
  TableCluster* base = clusters_.get();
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

void TranspositionTable::new_search() {
  ensure();
  age_ = static_cast<std::uint8_t>((age_ + 1) & 63);
}

bool TranspositionTable::probe(std::uint64_t key, TableEntry& entry) const {
  if (!clusters_) return false;
  const TableCluster& cluster = cluster_of(key);
  for (const TableSlot& slot : cluster.slots) {
    const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
    const std::uint64_t check = slot.key_xor_data.load(std::memory_order_relaxed);
    if ((check ^ data) != key) continue;
    entry = unpack(data);
    return entry.bound != BoundNone;
  }
  return false;
}

void TranspositionTable::store(std::uint64_t key, int depth, int score, Bound bound, PackedMove move) {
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
    const int age_gap = (age_ - age_of(data)) & 63;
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
  if (same && bound != BoundExact && depth < old.depth - 2 && age_of(target_data) == age_) return;
  if (move == NoPackedMove && same) move = old.move;
  if (!written_.load(std::memory_order_relaxed)) written_.store(true, std::memory_order_relaxed);
  TableEntry e;
  e.move = move;
  e.score = score;
  e.depth = std::clamp(depth, -100, 120);
  e.bound = bound;
  const std::uint64_t data = pack(e, age_);
  target->data.store(data, std::memory_order_relaxed);
  target->key_xor_data.store(key ^ data, std::memory_order_relaxed);
}

int TranspositionTable::fill_permille() const {
  if (!clusters_) return 0;
  int used = 0;
  const std::uint64_t sample = std::min<std::uint64_t>(250, cluster_count_);
  for (std::uint64_t i = 0; i < sample; ++i) {
    for (const TableSlot& slot : clusters_[i].slots) {
      const std::uint64_t data = slot.data.load(std::memory_order_relaxed);
      used += unpack(data).bound != BoundNone && age_of(data) == age_;
    }
  }
  return static_cast<int>(used * 1000 / (sample * ClusterSize));
}

}  // namespace tarvok::strong
