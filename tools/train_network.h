// The trainer's network in floats, its quantized form, and its files: the
// network written for the engine, and a network read to start from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "strong/network_layout.h"

namespace tarvok::tools {

inline constexpr int H = strong::NetHidden;
// The King buckets of the network written, and their number.
inline constexpr std::array<std::uint8_t, 64> KingBuckets = strong::net_king_buckets();
inline constexpr int Buckets = strong::NetMaxBuckets;
inline constexpr std::size_t FirstRows = static_cast<std::size_t>(Buckets) * strong::NetInputs;

struct Network {
  std::vector<float> first = std::vector<float>(FirstRows * H);  // row per bucket's input
  std::vector<float> first_bias = std::vector<float>(H);
  std::vector<float> output = std::vector<float>(2 * H);
  float output_bias = 0;

  void clear();
};

// A network's gradient, and which first-layer rows it touched.
struct Gradient : Network {
  std::vector<std::uint8_t> touched = std::vector<std::uint8_t>(FirstRows);
};

// The network as the engine holds it.
struct Quantized {
  std::vector<std::int16_t> first, first_bias, output;
  std::int32_t output_bias = 0;
};

Quantized quantize(const Network& net);

// Writes the engine's file of the bucketed layout; false when it cannot.
bool write_network(const std::string& path, const Quantized& q);

// Reads a network file of either layout into `net`, as floats. A network of
// the unbucketed layout goes into every bucket, reflected from the a-file to
// the h-file in the buckets where `reflected[bucket]` (those whose King mostly
// stands on the e- to h-file, so that the copy scores those positions as the
// network read did). Returns "" or what is wrong.
std::string read_network(const std::string& path, const std::array<bool, Buckets>& reflected, Network& net);

}  // namespace tarvok::tools
