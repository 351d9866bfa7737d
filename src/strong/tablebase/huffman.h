// The entries of a table packed with a canonical Huffman code: one code
// length per byte value, then the codes of the entries one after another.
// Most entries of a table share a few values, so that a four-piece table
// packs to a quarter of its size or less.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvok::strong::tablebase {

// The code lengths (256 bytes) and the bit stream of `entries`.
std::vector<std::uint8_t> pack_entries(const std::vector<std::uint8_t>& entries);

// Unpacks `count` entries; false when the data is not a whole packing of them.
bool unpack_entries(const std::uint8_t* data, std::size_t size, std::uint64_t count, std::vector<std::uint8_t>& entries);

}  // namespace tarvok::strong::tablebase
