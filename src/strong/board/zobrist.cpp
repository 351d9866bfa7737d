/*
 * Fills the key table at compile time by drawing successive numbers from one fixed-seed generator,
 * so the order of the draws decides which entry gets which number.
 */
#include "strong/board/zobrist.h"

namespace tarvok::strong {

namespace {

constexpr std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr ZobristKeys make_keys() {
  ZobristKeys k;
  std::uint64_t state = 0x7A72564F4B4D4154ULL;
  for (auto& row : k.piece)
    for (auto& key : row) key = splitmix(state);
  // A set of rights hashes as the sum (xor) of its single rights.
  std::array<std::uint64_t, 4> right{};
  for (auto& key : right) key = splitmix(state);
  // Rights 5 becomes right[0] ^ right[2] and rights 0 stays 0, so xoring one right's number adds
  // or removes just that right.
  for (int rights = 0; rights < 16; ++rights)
    for (int bit = 0; bit < 4; ++bit)
      if (rights & (1 << bit)) k.castling[static_cast<std::size_t>(rights)] ^= right[static_cast<std::size_t>(bit)];
  for (auto& key : k.ep_file) key = splitmix(state);
  k.side = splitmix(state);
  return k;
}

}  // namespace

constinit const ZobristKeys zobrist = make_keys();

}  // namespace tarvok::strong
