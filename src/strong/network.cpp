/*
 * Loads the network's weights and turns two accumulator halves into a score. A single Active
 * object holds the weights in use, filled from the embedded bytes on first use and overwritten in
 * place by load_network_file. Bytes must pass the header and size checks of network_problem and
 * the output weight check of read_network before anything is copied. For a score, each half is
 * summed against its own output weights, by AVX2 or portable code, and finish scales the joint sum
 * to centipawns.
 */
#include "strong/network.h"

#if !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "strong/network_data.h"

namespace tarvok::strong {

namespace {

// The weights start as zeros, so they have defined values even when the embedded bytes are refused
// and `valid` stays false.
struct Active {
  NetworkWeights weights{};
  bool valid = false;
  std::string file;
  Active() {
    valid = read_network(tarvok_network_begin, static_cast<long>(tarvok_network_end - tarvok_network_begin), weights);
  }
};

Active& active() {
  // Built on the first call, and by one thread only if several arrive together. Static storage
  // also keeps over 6 MB of weights off the stack.
  static Active net;
  return net;
}

template <typename T>
void read_values(const unsigned char*& at, T* values, std::size_t count) {
  // Copied bytewise because the file's values need not be aligned for T. The bytes are taken as
  // they stand, so the host must be little-endian like the file. `at` advances, so calls must
  // follow the file's order.
  std::memcpy(values, at, count * sizeof(T));
  at += count * sizeof(T);
}

// Each side's share: sum of clamp(v, 0, QA)^2 * w, as int16 products v * w (|w| <= 127)
// times v, added with wrap-around so that any order of addition gives the same sum.
std::uint32_t half_sum(const AccumulatorHalf& half, const std::int16_t* weights) {
  std::uint32_t sum = 0;
  for (int i = 0; i < NetHidden; ++i) {
    const int v = std::clamp<int>(half.values[i], 0, NetQA);
    // With v at most 255 and |w| at most 127 the product stays within 32385 and the cast loses
    // nothing. For example, a value of 300 is clipped to 255, and with w = -127 gives -32385, then
    // -8258175 after the second factor v.
    const auto product = static_cast<std::int16_t>(v * weights[i]);
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(product) * v);
  }
  return sum;
}

int finish(std::uint32_t sum, const NetworkWeights& weights) {
  const auto total = static_cast<std::int32_t>(sum);
  // The sum carries the scale QA * QA * QB; one division by QA brings it to the bias's scale, QA *
  // QB = 16320. A sum of 4161600 with no bias becomes 16320, then 16320 * 400 / 16320 = 400
  // centipawns. The product with NetScale can exceed 32 bits, hence long long.
  const long long scaled = static_cast<long long>(total / NetQA + weights.output_bias) * NetScale / (NetQA * NetQB);
  return static_cast<int>(std::clamp<long long>(scaled, -20000, 20000));
}

#if !defined(__EMSCRIPTEN__)
// The target attribute allows AVX2 in this function alone, so the rest of the program still runs
// on processors without it. Call it only after cpu_has_avx2() has said yes.
__attribute__((target("avx2"))) std::uint32_t half_sum_avx2(const AccumulatorHalf& half,
                                                              const std::int16_t* weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi16(NetQA);
  __m256i sum = _mm256_setzero_si256();
  // Sixteen int16 values per step, 32 steps for 512, so NetHidden must stay a multiple of 16. The
  // aligned load relies on AccumulatorHalf's 32-byte alignment.
  for (int i = 0; i < NetHidden; i += 16) {
    __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(&half.values[i]));
    v = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    // mullo keeps only the low 16 bits of v * w, which is the whole product under the weight
    // limit. madd then multiplies by v again and adds neighbours into eight 32-bit sums.
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v));
  }
  // Folds eight sums to four, two and one: 0x4e swaps the 64-bit halves, 0xb1 the neighbours
  // within each.
  const __m128i quad = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  const __m128i pair = _mm_add_epi32(quad, _mm_shuffle_epi32(quad, 0x4e));
  const __m128i one = _mm_add_epi32(pair, _mm_shuffle_epi32(pair, 0xb1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(one));
}
#endif

}  // namespace


// Why the bytes are not a network this engine reads, or "".
std::string network_problem(const unsigned char* bytes, long size) {
  if (bytes == nullptr || size < 4) return "it is too short to be a network";
  if (std::memcmp(bytes, NetMagicOne, 4) == 0) {
    if (size != NetFileOneSize)
      return "it has " + std::to_string(size) + " bytes, a network of its layout " + std::to_string(NetFileOneSize);
    std::int32_t shape[5];
    std::memcpy(shape, bytes + 4, sizeof shape);
    if (shape[0] != NetInputs || shape[1] != NetHidden || shape[2] != NetQA || shape[3] != NetQB ||
        shape[4] != NetScale)
      return "its inputs, width or scales are not this engine's";
    return "";
  }
  if (std::memcmp(bytes, NetMagic, 4) != 0) return "it has no TVN1 or TVN2 header";
  // The header must be present in full before it is copied. The exact size can be checked only
  // further down, as it depends on the bucket count.
  if (size < static_cast<long>(sizeof(NetFileHeader))) return "it is too short to be a network";
  NetFileHeader header;
  std::memcpy(&header, bytes, sizeof header);
  if (header.inputs != NetInputs || header.hidden != NetHidden || header.qa != NetQA || header.qb != NetQB ||
      header.scale != NetScale || header.buckets < 1 || header.buckets > NetMaxBuckets)
    return "its inputs, buckets, width or scales are not this engine's";
  // Entries later choose a set of first-layer rows, so none may point past the last bucket. With 8
  // buckets 0x17 passes as bucket 7 reflected; 0x08 (bucket 8) and 0x20 (an undefined bit) are
  // refused.
  for (const std::uint8_t entry : header.king_buckets)
    if (net_bucket(entry) >= header.buckets || (entry & ~(NetMirrorBit | 15)) != 0)
      return "its King buckets are out of range";
  if (size != net_file_size(header.buckets))
    return "it has " + std::to_string(size) + " bytes, a network of its layout " +
           std::to_string(net_file_size(header.buckets));
  return "";
}

bool read_network(const unsigned char* bytes, long size, NetworkWeights& weights) {
  if (!network_problem(bytes, size).empty()) return false;
  const bool first_layout = std::memcmp(bytes, NetMagicOne, 4) == 0;
  NetFileHeader header{};
  // The zeroed header leaves every King square at bucket 0 without reflection, which is what the
  // first layout means.
  if (first_layout) header.buckets = 1;
  else std::memcpy(&header, bytes, sizeof header);
  const unsigned char* at = bytes + (first_layout ? NetFileOneHeader : static_cast<long>(sizeof header));
  // The output weights must stay where a clipped value times a weight fits int16.
  const unsigned char* output_at = at + 2L * header.buckets * NetInputs * NetHidden + 2L * NetHidden;
  // All output weights are tested before the first write, so a refusal here also leaves `weights`
  // unchanged.
  for (long i = 0; i < 2L * NetHidden; ++i) {
    std::int16_t w;
    std::memcpy(&w, output_at + 2 * i, 2);
    if (w < -NetOutputWeightLimit || w > NetOutputWeightLimit) return false;
  }
  for (std::size_t i = 0; i < 64; ++i) weights.king_buckets[i] = header.king_buckets[i];
  weights.buckets = header.buckets;
  // Only the file's own buckets are filled. Rows beyond them keep their old values, but no King
  // entry can select them.
  read_values(at, weights.first.data(), static_cast<std::size_t>(header.buckets) * NetInputs * NetHidden);
  read_values(at, weights.first_bias.data(), weights.first_bias.size());
  read_values(at, weights.output.data(), weights.output.size());
  read_values(at, &weights.output_bias, 1);
  return true;
}

// Loading writes into the same object, so a held reference stays valid while the values behind it
// change.
const NetworkWeights& network() { return active().weights; }
bool network_valid() { return active().valid; }
const std::string& network_file() { return active().file; }

std::string load_network_file(const std::string& path) {
  Active& net = active();
  if (path.empty()) {
    if (!read_network(tarvok_network_begin, static_cast<long>(tarvok_network_end - tarvok_network_begin),
                      net.weights))
      return "the embedded network is not valid";
    net.valid = true;
    net.file.clear();
    return "";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open the network file " + path;
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which the test below catches; its upper limit also keeps a huge
  // file from being read into memory.
  const std::streamoff size = in.tellg();
  in.seekg(0);
  // No network is larger than one of the most buckets.
  if (size < 0 || size > net_file_size(NetMaxBuckets))
    return path + " is not a network of this engine: it has " + std::to_string(size) + " bytes";
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return "cannot read the network file " + path;
  const long length = static_cast<long>(size);
  // Asked here for its wording, since read_network answers only yes or no. Once this passes, the
  // output weights are the one thing left for read_network to refuse.
  const std::string problem = network_problem(bytes.data(), length);
  if (!problem.empty()) return path + " is not a network of this engine: " + problem;
  // On the heap for its size; the network in use is replaced only after the whole file has been
  // accepted.
  const auto weights = std::make_unique<NetworkWeights>();
  if (!read_network(bytes.data(), length, *weights))
    return path + " is not a network of this engine: its output weights are out of range";
  net.weights = *weights;
  net.valid = true;
  net.file = path;
  return "";
}

// WebAssembly has no AVX2: its build takes the portable path everywhere.
#if defined(__EMSCRIPTEN__)
bool cpu_has_avx2() { return false; }
#else
bool cpu_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

int network_output_portable(const AccumulatorHalf& own, const AccumulatorHalf& other,
                            const NetworkWeights& weights) {
  // The first NetHidden output weights belong to the side to move, the rest to the other side, so
  // swapping the halves would score the wrong view. Both sums are joined before finish, so
  // rounding happens on the total.
  return finish(half_sum(own, weights.output.data()) + half_sum(other, weights.output.data() + NetHidden), weights);
}

int network_output_avx2(const AccumulatorHalf& own, const AccumulatorHalf& other, const NetworkWeights& weights) {
#if defined(__EMSCRIPTEN__)
  return network_output_portable(own, other, weights);
#else
  // Checked here too, because this function can be called directly and an AVX2 instruction would
  // stop the program on a processor without it.
  if (!cpu_has_avx2()) return network_output_portable(own, other, weights);
  return finish(half_sum_avx2(own, weights.output.data()) + half_sum_avx2(other, weights.output.data() + NetHidden),
                weights);
#endif
}

int network_output(const AccumulatorHalf& own, const AccumulatorHalf& other, const NetworkWeights& weights) {
  return cpu_has_avx2() ? network_output_avx2(own, other, weights) : network_output_portable(own, other, weights);
}

}  // namespace tarvok::strong
