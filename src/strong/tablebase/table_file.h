// A table on disk: a 40-byte header (the magic word, the format's version,
// the material's signature, the number of entries, a checksum of them and the
// size of what follows), then the entries (one byte per position in index
// order) packed by huffman.h. Reading checks all of it, so that a truncated,
// foreign or damaged file is refused with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "strong/tablebase/material.h"

namespace tarvok::strong::tablebase {

inline constexpr std::uint32_t TableVersion = 2;
inline constexpr std::size_t TableHeaderSize = 40;

// "KQvKR.tkm"
std::string table_file_name(const Material& material);

// The 64-bit FNV-1a hash of the entries.
std::uint64_t entries_checksum(const std::vector<std::uint8_t>& entries);

// Writes the table; returns "" or what went wrong.
std::string write_table(const std::string& path, Signature signature, const std::vector<std::uint8_t>& entries);

// Checks the header against the material and the file's size without reading
// the entries; returns "" or why the file is refused.
std::string check_table_header(const std::string& path, Signature signature, std::uint64_t entries);

// Reads the whole table and checks it; returns "" or why it is refused
// (`entries` is then empty).
std::string read_table(const std::string& path, Signature signature, std::uint64_t count,
                       std::vector<std::uint8_t>& entries);

}  // namespace tarvok::strong::tablebase
