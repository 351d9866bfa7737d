// The table files: what is written reads back (packed), and a truncated,
// foreign, newer, misnamed or damaged file is refused with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "strong/tablebase/table_file.h"

namespace tarvok::strong::tablebase {
namespace {

// A table is written once and read back intact, then each case spoils a fresh copy of its bytes,
// writes that over the same path and expects the read to fail. The error must contain the case's
// reason, and the output vector must come back empty.
struct FileCase {
  const char* name;
  std::function<void(std::string&)> spoil;  // on the file's bytes
  const char* reason;
};

// Binary mode keeps the bytes exact, since text mode may translate line ends on some platforms.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TablebaseFile, WrittenTablesReadBackAndSpoiledOnesAreRefused) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/table_file_test.tkm";
  Material material;
  ASSERT_TRUE(parse_material("KQvK", material));
  // Mostly a few values, as a table's entries are, and every value now and then.
  std::vector<std::uint8_t> entries(20000);
  // The cast keeps the low eight bits: entry 7 is 91, while entry 21 is 273 and wraps to 17. The
  // other entries are 0, 1 or 2, which leaves plenty to pack.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<std::uint8_t>(i % 7 == 0 ? i * 13 : i % 3);
  ASSERT_EQ(write_table(path, material.signature(), entries), "");
  std::vector<std::uint8_t> back;
  ASSERT_EQ(read_table(path, material.signature(), entries.size(), back), "");
  EXPECT_EQ(back, entries);
  EXPECT_LT(std::filesystem::file_size(path), entries.size() / 2);
  EXPECT_EQ(check_table_header(path, material.signature(), entries.size()), "");

  const std::string good = read_bytes(path);
  const std::vector<FileCase> cases = {
      {"truncated entries", [](std::string& b) { b.resize(b.size() - 10); }, "truncated"},
      {"truncated header", [](std::string& b) { b.resize(20); }, "truncated"},
      {"foreign", [](std::string& b) { b.replace(0, 8, "NOTATABL"); }, "not a Tarvok table"},
      {"newer version", [](std::string& b) { b[8] = 9; }, "format version 9"},
      {"another ending", [](std::string& b) { b[12] ^= 2; }, "another ending"},
      {"damaged entry", [](std::string& b) { b[TableHeaderSize + 700] ^= 1; }, "damaged"},
      {"damaged code", [](std::string& b) { b[TableHeaderSize + 3] = 30; }, "damaged"},
      {"trailing bytes", [](std::string& b) { b += "xx"; }, "longer than"},
  };
  for (const FileCase& c : cases) {
    std::string bytes = good;
    c.spoil(bytes);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the read opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const std::string error = read_table(path, material.signature(), entries.size(), back);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    // Before the first case the vector still holds the 20000 good entries, so this shows that a
    // refused read clears old contents.
    EXPECT_TRUE(back.empty()) << c.name;
  }
  std::filesystem::remove(path);
  EXPECT_NE(read_table(path, material.signature(), entries.size(), back).find("cannot be opened"), std::string::npos);
}

}  // namespace
}  // namespace tarvok::strong::tablebase
