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

// The layout trained: the King buckets of net_king_buckets(), or (--flat) one
// bucket without reflection, as the first four networks.
// Factored (--factor), the trainer also keeps a set of rows shared by all
// buckets, added to each bucket's own while training and merged into every
// bucket when the network is written, so that what every bucket has in
// common is learnt from all the positions.
struct Layout {
  std::array<std::uint8_t, 64> king_buckets = strong::net_king_buckets();
  int buckets = strong::NetMaxBuckets;
  bool factored = false;
  // The rows of the network written, and those trained (the shared ones last).
  std::size_t rows() const { return static_cast<std::size_t>(buckets) * strong::NetInputs; }
  std::size_t trained_rows() const { return rows() + (factored ? strong::NetInputs : 0); }
};
Layout& layout();

// Eight buckets by where the King stands, without reflection (the board of
// Knightmate is not symmetric: the King starts on e1, the Queen on d1): e1,
// g1, c1, a1, the rest of rank 1, rank 2, rank 3, further up.
std::array<std::uint8_t, 64> unreflected_king_buckets();

struct Network {
  std::vector<float> first = std::vector<float>(layout().trained_rows() * H);  // row per bucket's input
  std::vector<float> first_bias = std::vector<float>(H);
  std::vector<float> output = std::vector<float>(2 * H);
  float output_bias = 0;

  void clear();
};

// A network's gradient, and which first-layer rows it touched.
struct Gradient : Network {
  std::vector<std::uint8_t> touched = std::vector<std::uint8_t>(layout().trained_rows());
};

// The network as the engine holds it.
struct Quantized {
  std::vector<std::int16_t> first, first_bias, output;
  std::int32_t output_bias = 0;
};

Quantized quantize(const Network& net);

// Writes the engine's file (the bucketed layout, header TVN2); false when it cannot.
bool write_network(const std::string& path, const Quantized& q);

// Reads a network file of either layout into `net`, as floats. A network of
// one bucket without reflection (the first layout, or the bucketed one with a
// single bucket) goes into every bucket, reflected from the a-file to
// the h-file in the buckets where `reflected[bucket]` (those whose King mostly
// stands on the e- to h-file, so that the copy scores those positions as the
// network read did); factored, it goes into the shared rows instead, and the
// buckets' own rows start at zero. Returns "" or what is wrong.
std::string read_network(const std::string& path, const std::vector<bool>& reflected, Network& net);

}  // namespace tarvok::tools
