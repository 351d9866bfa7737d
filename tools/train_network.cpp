/*
 * Converts the trainer's float network to 16-bit integers, saves it as a file, and loads such a
 * file back into floats as a starting point. The process-wide layout decides how many rows there
 * are and how Kings map to buckets, so it has to be settled before a network is constructed,
 * because the vectors take their sizes from it. Saving runs through quantize and then
 * write_network, and read_network undoes the scaling by dividing by the same constants. Writer and
 * reader share one order of values: header, first layer, its biases, output weights, output bias.
 */
#include "train_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tarvok::tools {

using namespace strong;

namespace {

// Clamping comes before the cast, since a float outside the 16-bit range has no defined
// conversion. A limit above 32767 would break that.
std::int16_t round16(float x, float limit) {
  const float r = std::round(std::clamp(x, -limit, limit));
  return static_cast<std::int16_t>(r);
}

// Copies the bytes because the offset need not be aligned for a 16-bit load. The caller must
// ensure that two bytes exist at the offset.
std::int16_t value16(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::int16_t v;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

}  // namespace

Layout& layout() {
  static Layout trained;
  return trained;
}

std::array<std::uint8_t, 64> unreflected_king_buckets() {
  std::array<std::uint8_t, 64> table{};
  for (int square = 0; square < 64; ++square) {
    const int rank = square / 8, file = square % 8;
    // The rank counts from 0, so e2 (square 12) has rank 1 and gets bucket 5. The file matters on
    // the first rank alone: e1 (square 4) gets 0, while b1, d1, f1 and h1 share 4.
    int bucket = rank == 1 ? 5 : rank == 2 ? 6 : rank > 2 ? 7 : file == 4 ? 0 : file == 6 ? 1 : file == 2 ? 2 : file == 0 ? 3 : 4;
    table[static_cast<std::size_t>(square)] = static_cast<std::uint8_t>(bucket);
  }
  return table;
}

// Zeroes the values but keeps the sizes. Called on a Gradient, it leaves the touched flags as they
// were.
void Network::clear() {
  std::fill(first.begin(), first.end(), 0.0f);
  std::fill(first_bias.begin(), first_bias.end(), 0.0f);
  std::fill(output.begin(), output.end(), 0.0f);
  output_bias = 0;
}

Quantized quantize(const Network& net) {
  Quantized q;
  const Layout& trained = layout();
  // Stops before the shared rows, which reach the result only through the sums. The modulo finds
  // the shared weight of the same input and neuron, and the sum is rounded once, after adding.
  for (std::size_t i = 0; i < trained.rows() * H; ++i) {
    // The shared row added to the bucket's own.
    const float w = trained.factored ? net.first[i] + net.first[trained.rows() * H + i % (NetInputs * H)] : net.first[i];
    q.first.push_back(round16(w * NetQA, 32767));
  }
  for (float w : net.first_bias) q.first_bias.push_back(round16(w * NetQA, 32767));
  for (float w : net.output) q.output.push_back(round16(w * NetQB, NetOutputWeightLimit));
  // The bias carries both scales, matching the division in read_network.
  q.output_bias = static_cast<std::int32_t>(std::lround(net.output_bias * NetQA * NetQB));
  return q;
}

bool write_network(const std::string& path, const Quantized& q) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  NetFileHeader header{};
  std::memcpy(header.magic, NetMagic, 4);
  header.inputs = NetInputs;
  header.buckets = layout().buckets;
  header.hidden = H;
  header.qa = NetQA;
  header.qb = NetQB;
  header.scale = NetScale;
  std::copy(layout().king_buckets.begin(), layout().king_buckets.end(), header.king_buckets);
  bool ok = std::fwrite(&header, sizeof header, 1, f) == 1;
  // After a failed write the chain skips the remaining ones, but the file is still closed below.
  // The result of closing counts too, as buffered data may fail only then.
  ok = ok && std::fwrite(q.first.data(), 2, q.first.size(), f) == q.first.size();
  ok = ok && std::fwrite(q.first_bias.data(), 2, q.first_bias.size(), f) == q.first_bias.size();
  ok = ok && std::fwrite(q.output.data(), 2, q.output.size(), f) == q.output.size();
  ok = ok && std::fwrite(&q.output_bias, 4, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

// Every check comes before the first change to the network, so an error return leaves it
// untouched.
std::string read_network(const std::string& path, const std::vector<bool>& reflected, Network& net) {
  const Layout& trained = layout();
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long size = static_cast<long>(bytes.size());
  // One bucket without reflection (the first layout, or the bucketed one with a
  // single bucket) goes into every bucket; else the buckets must be the same.
  // A bucketed file of one bucket may be narrower than the network trained
  // (widening): its values go to the first neurons, and the others keep their
  // random first-layer weights with output weights of zero, so that the
  // network starts with the narrow one's scores.
  bool one_bucket = size == NetFileOneSize && std::memcmp(bytes.data(), NetMagicOne, 4) == 0;
  std::size_t at = static_cast<std::size_t>(NetFileOneHeader);
  int width = H;
  if (!one_bucket) {
    NetFileHeader header{};
    if (size < static_cast<long>(sizeof header)) return path + " is too short for a network";
    std::memcpy(&header, bytes.data(), sizeof header);
    at = sizeof header;
    // The exact size check guarantees that the unchecked reads further down stay within the bytes.
    one_bucket = std::memcmp(header.magic, NetMagic, 4) == 0 && header.buckets == 1 && header.hidden >= 16 &&
                 header.hidden <= H && header.hidden % 16 == 0 && size == net_file_size(1, header.hidden) &&
                 std::all_of(header.king_buckets, header.king_buckets + 64, [](std::uint8_t e) { return e == 0; });
    if (one_bucket) width = header.hidden;
    if (!one_bucket &&
        (std::memcmp(header.magic, NetMagic, 4) != 0 || header.buckets != trained.buckets || header.hidden != H ||
         size != net_file_size(trained.buckets) ||
         !std::equal(trained.king_buckets.begin(), trained.king_buckets.end(), header.king_buckets)))
      return path + " is not a network of this layout and these King buckets";
  }
  const auto w = static_cast<std::size_t>(width);
  const std::size_t rows = one_bucket ? NetInputs : trained.rows();
  // Clears the shared rows as well, since they are added to the buckets' own rows when quantizing
  // and leftovers would shift the loaded weights.
  for (std::size_t row = 0; row < trained.trained_rows(); ++row)
    std::fill_n(net.first.begin() + static_cast<std::ptrdiff_t>(row * H), w, 0.0f);
  // Factored, an unbucketed network goes into the shared rows alone.
  const std::size_t first_row = one_bucket && trained.factored ? trained.rows() : 0;
  // A file with the trained buckets fills the buckets' own rows even when factored.
  const std::size_t last_row = one_bucket && trained.factored ? trained.trained_rows() : trained.rows();
  for (std::size_t row = first_row; row < last_row; ++row) {
    std::size_t from = row - first_row;
    if (one_bucket && !trained.factored) {
      // The same input of the unbucketed network, or that of the square reflected.
      const std::size_t input = row % NetInputs;
      // Flipping the low three bits mirrors the file within a rank: input 8 becomes 15.
      from = reflected[row / NetInputs] ? (input ^ 7) : input;
    }
    // Rows are w values wide in the file but H wide in memory. With w = 16, neuron 3 of file row 2
    // is value 35, 70 bytes past the header.
    for (std::size_t j = 0; j < w; ++j)
      net.first[row * H + j] = static_cast<float>(value16(bytes, at + 2 * (from * w + j))) / NetQA;
  }
  // Advances by the rows the file holds, not by those filled, which can be more when one bucket is
  // copied into several.
  at += 2 * rows * w;
  for (std::size_t j = 0; j < w; ++j, at += 2) net.first_bias[j] = static_cast<float>(value16(bytes, at)) / NetQA;
  std::fill(net.output.begin(), net.output.end(), 0.0f);
  // The halves follow each other directly in the file, but start H apart in memory.
  for (std::size_t half = 0; half < 2; ++half)
    for (std::size_t j = 0; j < w; ++j, at += 2)
      net.output[half * H + j] = static_cast<float>(value16(bytes, at)) / NetQB;
  std::int32_t bias;
  std::memcpy(&bias, bytes.data() + at, 4);
  net.output_bias = static_cast<float>(bias) / (NetQA * NetQB);
  return "";
}

}  // namespace tarvok::tools
