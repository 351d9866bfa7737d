#include "strong/table.h"

#include "position/position.h"

namespace tarvok::strong {

namespace {

std::array<TableCluster, ClusterCount> Table;
std::uint8_t current_age = 0;
// Whether any entry has been written since the last clearing: a table never
// used (the classic style) is never touched, and costs no memory.
bool written = false;

constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

TableCluster& cluster_of(std::uint64_t key) { return Table[key & (ClusterCount - 1)]; }
std::uint32_t check_of(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

}  // namespace

std::uint64_t position_key(int side) {
  std::uint64_t key = static_cast<std::uint64_t>(GameState.HashA) * HashModulus + GameState.HashB;
  const std::uint64_t rights = static_cast<std::uint64_t>(GameState.castle_short[White] | GameState.castle_short[Black] << 1 |
                                                          GameState.castle_long[White] << 2 |
                                                          GameState.castle_long[Black] << 3);
  const std::uint64_t ep = GameState.ep_square > 0 ? static_cast<std::uint64_t>(GameState.ep_square) : 0;
  key ^= (rights << 48) ^ (ep << 52) ^ (side == Black ? 1ULL << 60 : 0);
  return mix(key);
}

void clear_table() {
  if (!written) return;
  written = false;
  for (TableCluster& cluster : Table) cluster = TableCluster{};
  current_age = 0;
}

void age_table() { ++current_age; }

const TableEntry* probe_table(std::uint64_t key) {
  const TableCluster& cluster = cluster_of(key);
  const std::uint32_t check = check_of(key);
  for (const TableEntry& entry : cluster.entries) {
    if (entry.bound != BoundNone && entry.check == check) return &entry;
  }
  return nullptr;
}

void store_table(std::uint64_t key, int depth, int score, Bound bound, PackedMove move) {
  TableCluster& cluster = cluster_of(key);
  const std::uint32_t check = check_of(key);
  TableEntry* target = &cluster.entries[0];
  int worst = 1 << 30;
  for (TableEntry& entry : cluster.entries) {
    if (entry.bound == BoundNone || entry.check == check) {
      target = &entry;
      break;
    }
    // Shallow entries of old searches go first.
    const int age_gap = static_cast<std::uint8_t>(current_age - entry.age);
    const int worth = entry.depth - 8 * age_gap;
    if (worth < worst) {
      worst = worth;
      target = &entry;
    }
  }
  const bool same = target->bound != BoundNone && target->check == check;
  // A shallower result of the same position keeps the deeper one, unless it is exact
  // or the old one comes from an earlier search.
  if (same && bound != BoundExact && depth < target->depth - 2 && target->age == current_age) return;
  if (move == NoPackedMove && same) move = target->move;
  written = true;
  target->check = check;
  target->move = move;
  target->score = static_cast<std::int16_t>(score);
  target->depth = static_cast<std::int8_t>(depth < -100 ? -100 : (depth > 120 ? 120 : depth));
  target->bound = bound;
  target->age = current_age;
}

void prefetch_table(std::uint64_t key) { __builtin_prefetch(&cluster_of(key)); }

int table_fill_permille() {
  int used = 0;
  for (int i = 0; i < 250; ++i) {
    for (const TableEntry& entry : Table[i].entries) used += entry.bound != BoundNone && entry.age == current_age;
  }
  return used;
}

}  // namespace tarvok::strong
