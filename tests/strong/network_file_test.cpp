// Network files: both layouts are read, and a file that is short, of another
// layout or out of range is refused with a reason, leaving the network in use
// as it was; the EvalFile option loads one at run time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/engine_options.h"
#include "strong/network.h"
#include "strong/network_data.h"
#include "strong/network_fixture.h"

namespace tarvok::strong {
namespace {

using Bytes = std::vector<unsigned char>;

// The bytes come from a function, so each variant is built only when its turn comes and a damaged
// copy never touches the shared one.
struct FileCase {
  const char* what;
  std::function<Bytes()> bytes;
  bool accepted;
};

// Overwrites four bytes in the machine's own byte order, as put32 wrote them. There is no bounds
// check: at + 4 must not pass the end of b.
void set32(Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Built on the first call and returned by reference, so begin() and end() taken from two calls
// belong to the same vector. Callers that alter the bytes copy them first.
const Bytes& bucketed() {
  static const Bytes bytes = testing::random_bucketed_network(3);
  return bytes;
}

TEST(NetworkFile, BothLayoutsAreReadAndBadFilesRefused) {
  const Bytes flat = testing::random_flat_network(3);
  // Offsets follow the fixture's order of writing. The flat header has its scale at 20; the
  // bucketed one has the bucket count at 8, the width at 12 and one King bucket byte per square
  // from 28 to 91, so 92 bytes are a header without weights. Buckets run from 0 to 7, which makes
  // 8 the first bad entry. The file ends with a four-byte bias, so size - 8 is the low byte of the
  // last output weight but one.
  const FileCase cases[] = {
      {"the embedded network", [] { return Bytes(tarvok_network_begin, tarvok_network_end); }, true},
      {"a flat network", [&] { return flat; }, true},
      {"a bucketed network", [] { return bucketed(); }, true},
      {"a flat network a byte short", [&] { return Bytes(flat.begin(), flat.end() - 1); }, false},
      {"a bucketed network a byte short", [] { return Bytes(bucketed().begin(), bucketed().end() - 1); }, false},
      {"a bucketed network a byte long", [] { Bytes b = bucketed(); b.push_back(0); return b; }, false},
      {"a header alone", [] { return Bytes(bucketed().begin(), bucketed().begin() + 92); }, false},
      {"three bytes", [] { return Bytes{'T', 'V', 'N'}; }, false},
      {"another magic", [] { Bytes b = bucketed(); b[3] = '9'; return b; }, false},
      {"another width", [] { Bytes b = bucketed(); set32(b, 12, NetHidden / 2); return b; }, false},
      {"another scale", [&] { Bytes b = flat; set32(b, 20, 300); return b; }, false},
      {"nine buckets", [] { Bytes b = bucketed(); set32(b, 8, 9); return b; }, false},
      {"no buckets", [] { Bytes b = bucketed(); set32(b, 8, 0); return b; }, false},
      {"a King bucket past the last", [] { Bytes b = bucketed(); b[28 + 40] = 8; return b; }, false},
      {"a stray bit in a King bucket", [] { Bytes b = bucketed(); b[28 + 3] |= 0x40; return b; }, false},
      {"an output weight of 128",
       [] { Bytes b = bucketed(); b[b.size() - 8] = 128; b[b.size() - 7] = 0; return b; }, false},
  };
  const auto weights = std::make_unique<NetworkWeights>();
  for (const FileCase& c : cases) {
    const Bytes bytes = c.bytes();
    // A marker no accepted file can leave, as even nine buckets are refused. It is set again for
    // each case because a successful read overwrites it.
    weights->buckets = 99;
    EXPECT_EQ(read_network(bytes.data(), static_cast<long>(bytes.size()), *weights), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(weights->buckets, 99) << c.what << ": left as it was";
    }
  }
  // The size is not zero here, so the refusal must come from the null pointer itself.
  EXPECT_FALSE(read_network(nullptr, 100, *weights));
}

// The stream is a temporary, closed at the end of its statement, so the file is complete before
// its path is returned. Binary mode keeps bytes equal to a newline from being translated.
std::string write_file(const std::string& name, const Bytes& bytes) {
  const std::string path = ::testing::TempDir() + "tarvok_" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The score of the start position's first layer, to tell networks apart.
std::int16_t first_value() { return network().first_bias[0]; }

TEST(NetworkFile, EvalFileLoadsANetworkAndKeepsTheOneInUseWhenTheFileIsBad) {
  // Read before any option is set: the test relies on starting with the embedded network in use.
  const std::int16_t embedded = first_value();
  const int embedded_buckets = network().buckets;
  const std::string good = write_file("good.tvn", bucketed());
  // The cut leaves the header whole, so the complaint is about the size and not the layout.
  const std::string short_file = write_file("short.tvn", Bytes(bucketed().begin(), bucketed().end() - 100));
  Bytes other = bucketed();
  // Only the width changes and the length stays right, which leads to the layout message.
  set32(other, 12, 128);
  const std::string other_layout = write_file("other.tvn", other);
  const std::string text = write_file("text.tvn", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  // The error is only the beginning of the expected message, since the short file's goes on after
  // "it has ".
  struct Bad {
    std::string path, error;
  };
  const Bad bad[] = {
      {::testing::TempDir() + "tarvok_missing.tvn", "cannot open the network file "},
      {short_file, short_file + " is not a network of this engine: it has "},
      {other_layout, other_layout + " is not a network of this engine: its inputs, buckets, width or scales"},
      {text, text + " is not a network of this engine: it has no TVN1 or TVN2 header"},
  };
  // With the embedded network in use, and then with a file's.
  for (const bool from_file : {false, true}) {
    // The round without a file has to come first, while nothing has been loaded yet.
    if (from_file) {
      EXPECT_EQ(set_engine_option("EvalFile", good), "");
      EXPECT_EQ(network().buckets, 8);
      // Without this difference the later comparisons of first_value() could not show which
      // network is in use.
      EXPECT_NE(first_value(), embedded);
    }
    const std::int16_t before = first_value();
    for (const Bad& b : bad) {
      const std::string error = set_engine_option("EvalFile", b.path);
      // rfind from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
      EXPECT_EQ(first_value(), before) << b.path;
      EXPECT_TRUE(network_valid());
      // A refused path must not replace the name of the file in use, which is empty for the
      // embedded network.
      EXPECT_EQ(network_file(), from_file ? good : "");
    }
  }
  // Empty, or UCI's <empty>, is the embedded network again.
  for (const char* empty : {"", "<empty>"}) {
    // Loaded again in each round, so that both spellings are tried with a file's network in use.
    EXPECT_EQ(set_engine_option("EvalFile", good), "");
    EXPECT_EQ(set_engine_option("EvalFile", empty), "");
    EXPECT_EQ(first_value(), embedded);
    EXPECT_EQ(network().buckets, embedded_buckets);
    EXPECT_EQ(network_file(), "");
  }
  // The checks above are EXPECTs, which do not end the test, so the files are removed even after a
  // failed one.
  for (const std::string& path : {good, short_file, other_layout, text}) std::remove(path.c_str());
}

}  // namespace
}  // namespace tarvok::strong
