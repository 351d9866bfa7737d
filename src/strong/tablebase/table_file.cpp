/*
 * Stores a table as a fixed header followed by its packed entries, and reads it back only when
 * everything agrees. Both the quick header check and the full read go through read_header, which
 * compares the file with the signature and entry count the caller expects. The full read then
 * unpacks the entries and compares their checksum with the header's. Errors travel as text, with
 * an empty string for success.
 */
#include "strong/tablebase/table_file.h"

#include "strong/tablebase/huffman.h"

#include <array>
#include <cstring>
#include <fstream>

namespace tarvok::strong::tablebase {

namespace {

constexpr char Magic[8] = {'T', 'A', 'R', 'V', 'O', 'K', 'T', 'B'};

// The lowest byte goes first whatever the machine's own byte order, so a file can move between
// machines: 40 in four bytes is 40, 0, 0, 0. get_le is the exact inverse.
void put_le(unsigned char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t get_le(const unsigned char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return value;
}

// The fields follow the 8-byte magic word at offsets 8, 12, 16, 24 and 32, which fills the 40
// bytes. write_table and read_header both spell out these offsets, so they must change together,
// along with TableVersion.
struct Header {
  std::uint32_t version = 0;
  Signature signature = 0;
  std::uint64_t entries = 0;
  std::uint64_t checksum = 0;
  std::uint64_t packed = 0;  // the bytes of the packed entries after the header
};

// Reads and checks the header; "" or the reason.
std::string read_header(std::ifstream& in, const std::string& path, Signature signature, std::uint64_t count,
                        Header& header) {
  if (!in) return path + ": cannot be opened";
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);
  std::array<unsigned char, TableHeaderSize> raw{};
  if (size < TableHeaderSize || !in.read(reinterpret_cast<char*>(raw.data()), TableHeaderSize))
    return path + ": truncated (no complete header)";
  // The magic word and then the version are checked before the other fields are judged, since
  // those have their meaning only in this format.
  if (std::memcmp(raw.data(), Magic, sizeof Magic) != 0) return path + ": not a Tarvok table";
  header.version = static_cast<std::uint32_t>(get_le(raw.data() + 8, 4));
  header.signature = static_cast<Signature>(get_le(raw.data() + 12, 4));
  header.entries = get_le(raw.data() + 16, 8);
  header.checksum = get_le(raw.data() + 24, 8);
  header.packed = get_le(raw.data() + 32, 8);
  if (header.version != TableVersion)
    return path + ": format version " + std::to_string(header.version) + ", this engine reads version " +
           std::to_string(TableVersion);
  if (header.signature != signature) return path + ": holds another ending (" + material_name(material_of(header.signature)) + ")";
  if (header.entries != count) return path + ": holds " + std::to_string(header.entries) + " entries, not " + std::to_string(count);
  // Should a huge packed size make the sum wrap around, the sum falls below 40. The file, which
  // has at least 40 bytes, is then refused by the next test as too long.
  if (size < TableHeaderSize + header.packed)
    return path + ": truncated (" + std::to_string(size - TableHeaderSize) + " of " + std::to_string(header.packed) + " bytes)";
  if (size > TableHeaderSize + header.packed) return path + ": longer than its header says";
  return "";
}

}  // namespace

std::string table_file_name(const Material& material) { return material_name(material) + ".tkm"; }

std::uint64_t entries_checksum(const std::vector<std::uint8_t>& entries) {
  // An empty table hashes to this starting value. The products wrap modulo 2^64, as the hash
  // intends.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t e : entries) hash = (hash ^ e) * 0x100000001b3ULL;
  return hash;
}

std::string write_table(const std::string& path, Signature signature, const std::vector<std::uint8_t>& entries) {
  std::array<unsigned char, TableHeaderSize> raw{};
  std::memcpy(raw.data(), Magic, sizeof Magic);
  put_le(raw.data() + 8, TableVersion, 4);
  put_le(raw.data() + 12, signature, 4);
  put_le(raw.data() + 16, entries.size(), 8);
  // The checksum covers the entries before packing, so on reading it also tests the result of the
  // unpacking.
  put_le(raw.data() + 24, entries_checksum(entries), 8);
  const std::vector<std::uint8_t> packed = pack_entries(entries);
  put_le(raw.data() + 32, packed.size(), 8);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return path + ": cannot be written";
  out.write(reinterpret_cast<const char*>(raw.data()), TableHeaderSize);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  // Closing flushes the buffered bytes, so a full disk may show only now; the stream is therefore
  // tested after it.
  out.close();
  if (!out) return path + ": writing failed";
  return "";
}

std::string check_table_header(const std::string& path, Signature signature, std::uint64_t entries) {
  std::ifstream in(path, std::ios::binary);
  Header header;
  return read_header(in, path, signature, entries, header);
}

std::string read_table(const std::string& path, Signature signature, std::uint64_t count,
                       std::vector<std::uint8_t>& entries) {
  // Cleared before the first possible return, so each refusal leaves the caller an empty vector.
  entries.clear();
  std::ifstream in(path, std::ios::binary);
  Header header;
  std::string error = read_header(in, path, signature, count, header);
  if (!error.empty()) return error;
  // read_header has matched this size with the file's real length, so a false header cannot ask
  // for more memory than the file has bytes.
  std::vector<std::uint8_t> packed(header.packed);
  if (!in.read(reinterpret_cast<char*>(packed.data()), static_cast<std::streamsize>(packed.size()))) return path + ": truncated";
  std::vector<std::uint8_t> data;
  if (!unpack_entries(packed.data(), packed.size(), count, data) || entries_checksum(data) != header.checksum)
    return path + ": damaged (the checksum does not match)";
  // The entries are unpacked into a local vector and handed over only once the checksum agrees.
  entries = std::move(data);
  return "";
}

}  // namespace tarvok::strong::tablebase
