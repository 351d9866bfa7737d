#include "strong/network.h"

#if !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "strong/network_data.h"

namespace tarvok::strong {

namespace {

struct Embedded {
  NetworkWeights weights{};
  bool valid = false;
  Embedded() {
    valid = read_network(tarvok_network_begin, static_cast<long>(tarvok_network_end - tarvok_network_begin), weights);
  }
};

const Embedded& embedded() {
  static const Embedded net;
  return net;
}

template <typename T>
void read_values(const unsigned char*& at, T* values, std::size_t count) {
  std::memcpy(values, at, count * sizeof(T));
  at += count * sizeof(T);
}

// Each side's share: sum of clamp(v, 0, QA)^2 * w, as int16 products v * w (|w| <= 127)
// times v, added with wrap-around so that any order of addition gives the same sum.
std::uint32_t half_sum(const AccumulatorHalf& half, const std::int16_t* weights) {
  std::uint32_t sum = 0;
  for (int i = 0; i < NetHidden; ++i) {
    const int v = std::clamp<int>(half.values[i], 0, NetQA);
    const auto product = static_cast<std::int16_t>(v * weights[i]);
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(product) * v);
  }
  return sum;
}

int finish(std::uint32_t sum, const NetworkWeights& weights) {
  const auto total = static_cast<std::int32_t>(sum);
  const long long scaled = static_cast<long long>(total / NetQA + weights.output_bias) * NetScale / (NetQA * NetQB);
  return static_cast<int>(std::clamp<long long>(scaled, -20000, 20000));
}

#if !defined(__EMSCRIPTEN__)
__attribute__((target("avx2"))) std::uint32_t half_sum_avx2(const AccumulatorHalf& half,
                                                              const std::int16_t* weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi16(NetQA);
  __m256i sum = _mm256_setzero_si256();
  for (int i = 0; i < NetHidden; i += 16) {
    __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(&half.values[i]));
    v = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v));
  }
  const __m128i quad = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  const __m128i pair = _mm_add_epi32(quad, _mm_shuffle_epi32(quad, 0x4e));
  const __m128i one = _mm_add_epi32(pair, _mm_shuffle_epi32(pair, 0xb1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(one));
}
#endif

}  // namespace


bool read_network(const unsigned char* bytes, long size, NetworkWeights& weights) {
  if (bytes == nullptr || size != NetFileSize) return false;
  NetFileHeader header;
  std::memcpy(&header, bytes, sizeof header);
  if (std::memcmp(header.magic, NetMagic, 4) != 0 || header.inputs != NetInputs || header.hidden != NetHidden ||
      header.qa != NetQA || header.qb != NetQB || header.scale != NetScale)
    return false;
  const unsigned char* at = bytes + sizeof header;
  read_values(at, weights.first.data(), weights.first.size());
  read_values(at, weights.first_bias.data(), weights.first_bias.size());
  read_values(at, weights.output.data(), weights.output.size());
  read_values(at, &weights.output_bias, 1);
  // The output weights must stay where a clipped value times a weight fits int16.
  return std::all_of(weights.output.begin(), weights.output.end(), [](std::int16_t w) {
    return w >= -NetOutputWeightLimit && w <= NetOutputWeightLimit;
  });
}

const NetworkWeights& network() { return embedded().weights; }
bool network_valid() { return embedded().valid; }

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
  return finish(half_sum(own, weights.output.data()) + half_sum(other, weights.output.data() + NetHidden), weights);
}

int network_output_avx2(const AccumulatorHalf& own, const AccumulatorHalf& other, const NetworkWeights& weights) {
#if defined(__EMSCRIPTEN__)
  return network_output_portable(own, other, weights);
#else
  if (!cpu_has_avx2()) return network_output_portable(own, other, weights);
  return finish(half_sum_avx2(own, weights.output.data()) + half_sum_avx2(other, weights.output.data() + NetHidden),
                weights);
#endif
}

int network_output(const AccumulatorHalf& own, const AccumulatorHalf& other, const NetworkWeights& weights) {
  return cpu_has_avx2() ? network_output_avx2(own, other, weights) : network_output_portable(own, other, weights);
}

}  // namespace tarvok::strong
