// The strong style's learned evaluation: a network whose first layer is kept
// per side in an accumulator (strong/accumulator.h) and whose output layer
// runs with AVX2 where the processor has it, portably elsewhere; both paths
// give the same score. The weights are embedded in the program when it is
// built; a network file may replace them at run time (the EvalFile option).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "strong/network_layout.h"

namespace tarvok::strong {

struct NetworkWeights {
  // Per own King square as the view's side sees the board: bucket and reflection.
  std::array<std::uint8_t, 64> king_buckets{};
  int buckets = 1;
  alignas(64) std::array<std::int16_t, NetMaxBuckets * NetInputs * NetHidden> first;  // row per bucket's input
  alignas(64) std::array<std::int16_t, NetHidden> first_bias;
  alignas(64) std::array<std::int16_t, 2 * NetHidden> output;  // side to move's half first
  std::int32_t output_bias;
};

// The network in use: the embedded one unless a file replaced it (load_network_file).
const NetworkWeights& network();
// Whether there is a valid network in use.
bool network_valid();

// Reads a network file's bytes, of either layout, into `weights`; false (and
// `weights` untouched) when the header or the size is wrong. A file of the
// first layout becomes one bucket without reflection.
bool read_network(const unsigned char* bytes, long size, NetworkWeights& weights);

// Replaces the network in use by the file at `path`, or with an empty path by
// the embedded one; not while a search runs. Returns "" when done, else why
// not, and then the network in use is left as it was.
std::string load_network_file(const std::string& path);
// The file the network in use came from, "" for the embedded one.
const std::string& network_file();

// The first-layer values of one side's view.
struct alignas(32) AccumulatorHalf {
  std::array<std::int16_t, NetHidden> values;
  bool operator==(const AccumulatorHalf&) const = default;
};

// The score in centipawns for the side to move, from its half and the other's.
int network_output(const AccumulatorHalf& own, const AccumulatorHalf& other, const NetworkWeights& weights);
int network_output_portable(const AccumulatorHalf& own, const AccumulatorHalf& other,
                            const NetworkWeights& weights);
// The AVX2 path; the portable one where the processor lacks AVX2.
int network_output_avx2(const AccumulatorHalf& own, const AccumulatorHalf& other, const NetworkWeights& weights);

bool cpu_has_avx2();

}  // namespace tarvok::strong
