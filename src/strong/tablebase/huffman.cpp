/*
 * Packs bytes into a canonical Huffman stream and reads them back. pack_entries counts the values,
 * has code_lengths limit and choose their lengths, and writes 256 length bytes followed by the
 * codes, highest bit first. Because Canonical derives the codes from the lengths alone,
 * unpack_entries can rebuild the same code from that header. Both sides must therefore keep the
 * same ordering of values and the same length limit.
 */
#include "strong/tablebase/huffman.h"

#include <algorithm>
#include <array>
#include <queue>

namespace tarvok::strong::tablebase {

namespace {

constexpr int Symbols = 256;
constexpr int MaxLength = 24;

// Huffman code lengths for the counts, at most MaxLength bits: the rarest
// values' counts are raised until the longest code fits.
std::array<int, Symbols> code_lengths(std::array<std::uint64_t, Symbols> counts) {
  // Each round builds the tree as a list of parent indices: leaves come first, in order of value,
  // then the joined nodes. A leaf's depth, counted by climbing to the root, is its code length.
  std::array<int, Symbols> lengths{};
  for (;;) {
    struct Node {
      std::uint64_t weight;
      int index;
    };
    // std::priority_queue puts the largest on top, so comparing by the greater weight brings the
    // lightest node there.
    const auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight; };
    std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
    std::vector<int> parent;
    for (int s = 0; s < Symbols; ++s)
      if (counts[static_cast<std::size_t>(s)]) {
        queue.push({counts[static_cast<std::size_t>(s)], static_cast<int>(parent.size())});
        parent.push_back(-1);
      }
    std::vector<int> leaf_of(Symbols, -1);
    for (int s = 0, next = 0; s < Symbols; ++s)
      if (counts[static_cast<std::size_t>(s)]) leaf_of[static_cast<std::size_t>(s)] = next++;
    lengths.fill(0);
    // A lone leaf is also the root and would get length 0, which could not be told from an absent
    // value.
    if (parent.size() == 1) {  // one value: a one-bit code
      for (int s = 0; s < Symbols; ++s)
        if (counts[static_cast<std::size_t>(s)]) lengths[static_cast<std::size_t>(s)] = 1;
      return lengths;
    }
    while (queue.size() > 1) {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      const int joined = static_cast<int>(parent.size());
      parent.push_back(-1);
      parent[static_cast<std::size_t>(a.index)] = joined;
      parent[static_cast<std::size_t>(b.index)] = joined;
      queue.push({a.weight + b.weight, joined});
    }
    int longest = 0;
    for (int s = 0; s < Symbols; ++s) {
      int leaf = leaf_of[static_cast<std::size_t>(s)];
      if (leaf < 0) continue;
      int depth = 0;
      while (parent[static_cast<std::size_t>(leaf)] >= 0) {
        leaf = parent[static_cast<std::size_t>(leaf)];
        ++depth;
      }
      lengths[static_cast<std::size_t>(s)] = depth;
      longest = std::max(longest, depth);
    }
    if (longest <= MaxLength) return lengths;
    // Halving narrows the gap between common and rare values, and the 1 added keeps a used value
    // from vanishing: 1000 and 1 become 501 and 1. Repeated, it brings each count down to 1 or 2,
    // where the tree is nearly level, so the loop ends.
    for (auto& c : counts)
      if (c) c = c / 2 + 1;
  }
}

// The canonical code: values by length, then by value.
struct Canonical {
  std::array<int, MaxLength + 1> count{};
  std::array<std::uint32_t, MaxLength + 1> first{};  // the first code of each length
  std::array<int, MaxLength + 1> offset{};           // where each length's values start in `order`
  std::vector<int> order;
  std::array<std::uint32_t, Symbols> code{};

  explicit Canonical(const std::array<int, Symbols>& lengths) {
    for (int length = 1; length <= MaxLength; ++length)
      for (int s = 0; s < Symbols; ++s)
        if (lengths[static_cast<std::size_t>(s)] == length) {
          if (count[static_cast<std::size_t>(length)]++ == 0) offset[static_cast<std::size_t>(length)] = static_cast<int>(order.size());
          order.push_back(s);
        }
    // Codes of one length are consecutive, and the next length starts after them with a zero bit
    // appended. Lengths 1, 2, 2 give first[1] = 0 and first[2] = (0 + 1) << 1 = 2, so the codes
    // are 0, 10 and 11.
    std::uint32_t next = 0;
    for (int length = 1; length <= MaxLength; ++length) {
      first[static_cast<std::size_t>(length)] = next;
      for (int i = 0; i < count[static_cast<std::size_t>(length)]; ++i)
        code[static_cast<std::size_t>(order[static_cast<std::size_t>(offset[static_cast<std::size_t>(length)] + i)])] = next + static_cast<std::uint32_t>(i);
      next = (next + static_cast<std::uint32_t>(count[static_cast<std::size_t>(length)])) << 1;
    }
  }
};

}  // namespace

std::vector<std::uint8_t> pack_entries(const std::vector<std::uint8_t>& entries) {
  std::array<std::uint64_t, Symbols> counts{};
  for (const std::uint8_t e : entries) ++counts[e];
  // An empty table still gets a code, since unpack_entries refuses a header without one.
  if (entries.empty()) counts[0] = 1;
  const std::array<int, Symbols> lengths = code_lengths(counts);
  const Canonical canonical(lengths);
  std::vector<std::uint8_t> out(lengths.begin(), lengths.end());
  std::uint64_t bits = 0;
  int held = 0;
  for (const std::uint8_t e : entries) {
    const int length = lengths[e];
    // At most 7 bits are left over from before and a code adds at most 24, so the 31 that matter
    // fit easily; older bits run off the top.
    bits = (bits << length) | canonical.code[e];
    held += length;
    while (held >= 8) {
      held -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  // The last byte is filled with zeros on the right: three remaining bits 101 become 10100000.
  if (held > 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - held)));
  return out;
}

// `data` starts with the 256 lengths. After a false return `entries` may be partly filled and must
// not be used.
bool unpack_entries(const std::uint8_t* data, std::size_t size, std::uint64_t count, std::vector<std::uint8_t>& entries) {
  entries.clear();
  if (size < Symbols) return false;
  std::array<int, Symbols> lengths{};
  for (int s = 0; s < Symbols; ++s) {
    lengths[static_cast<std::size_t>(s)] = data[s];
    if (data[s] > MaxLength) return false;
  }
  const Canonical canonical(lengths);
  // A complete prefix code (or a single one-bit value) never meets a code it lacks.
  std::uint64_t kraft = 0;
  for (int length = 1; length <= MaxLength; ++length)
    kraft += static_cast<std::uint64_t>(canonical.count[static_cast<std::size_t>(length)]) << (MaxLength - length);
  // Each code of length n takes 2^(24 - n) of the 2^24 possible 24-bit strings. A larger sum means
  // the lengths cannot form a prefix code. A smaller one passes, as a single one-bit code needs,
  // and a bit pattern without a value then fails in the loop below.
  if (kraft > (std::uint64_t{1} << MaxLength) || canonical.order.empty()) return false;
  entries.resize(count);
  std::size_t at = Symbols;
  int bit = 7;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t code = 0;
    int length = 0;
    for (;;) {
      if (at >= size) return false;
      code = (code << 1) | ((data[at] >> bit) & 1u);
      if (--bit < 0) {
        bit = 7;
        ++at;
      }
      ++length;
      if (length > MaxLength) return false;
      const auto l = static_cast<std::size_t>(length);
      // The subtraction wraps when code is below first, so delta counts only together with the
      // comparison that follows. With first[2] = 2, the bits 11 give delta 1, the second value of
      // length 2.
      const std::uint32_t delta = code - canonical.first[l];
      if (code >= canonical.first[l] && delta < static_cast<std::uint32_t>(canonical.count[l])) {
        entries[i] = static_cast<std::uint8_t>(canonical.order[static_cast<std::size_t>(canonical.offset[l]) + delta]);
        break;
      }
    }
  }
  return true;
}

}  // namespace tarvok::strong::tablebase
