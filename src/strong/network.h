// The strong style's learned evaluation: a network whose first layer is kept
// per side in an accumulator (strong/accumulator.h) and whose output layer
// runs with AVX2 where the processor has it, portably elsewhere; both paths
// give the same score. The weights are embedded in the program when it is built.
#pragma once

#include <array>
#include <cstdint>

#include "strong/network_layout.h"

namespace tarvok::strong {

struct NetworkWeights {
  alignas(64) std::array<std::int16_t, NetInputs * NetHidden> first;  // row per input
  alignas(64) std::array<std::int16_t, NetHidden> first_bias;
  alignas(64) std::array<std::int16_t, 2 * NetHidden> output;  // side to move's half first
  std::int32_t output_bias;
};

// The embedded network, read once; valid() tells whether its header and size were right.
const NetworkWeights& network();
bool network_valid();

// Reads a network file's bytes into `weights`; false (and `weights` untouched)
// when the header or the size is wrong.
bool read_network(const unsigned char* bytes, long size, NetworkWeights& weights);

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
