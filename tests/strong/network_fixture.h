// Network files for the tests, made from a seed: one of the unbucketed layout
// with random weights, one of the bucketed layout that scores every position
// exactly as that one does, and one of the bucketed layout with random weights.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "strong/network_layout.h"

namespace tarvok::strong::testing {

inline void put16(std::vector<unsigned char>& bytes, int value) {
  const auto v = static_cast<std::int16_t>(value);
  unsigned char b[2];
  std::memcpy(b, &v, 2);
  bytes.insert(bytes.end(), b, b + 2);
}

inline void put32(std::vector<unsigned char>& bytes, std::int32_t value) {
  unsigned char b[4];
  std::memcpy(b, &value, 4);
  bytes.insert(bytes.end(), b, b + 4);
}

// The first layout (TVN1) with weights small enough for any board.
inline std::vector<unsigned char> random_flat_network(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> bytes(NetMagicOne, NetMagicOne + 4);
  for (int v : {NetInputs, NetHidden, NetQA, NetQB, NetScale}) put32(bytes, v);
  std::uniform_int_distribution<int> first(-40, 40), bias(0, 200), output(-NetOutputWeightLimit, NetOutputWeightLimit);
  for (int i = 0; i < NetInputs * NetHidden; ++i) put16(bytes, first(rng));
  for (int i = 0; i < NetHidden; ++i) put16(bytes, bias(rng));
  for (int i = 0; i < 2 * NetHidden; ++i) put16(bytes, output(rng));
  put32(bytes, 1234);
  return bytes;
}

// The King bucket entry of the copy: eight buckets by the King's rank (1, 2, 3
// or further) and by the half of the board, reflected on the e- to h-file.
inline std::uint8_t copy_bucket(int square) {
  const int rank = square / 8 < 3 ? square / 8 : 3;
  const bool east = square % 8 >= 4;
  return static_cast<std::uint8_t>((2 * rank + (east ? 1 : 0)) | (east ? NetMirrorBit : 0));
}

// The bucketed layout (TVN2): the flat network's weights in every bucket, those
// of the reflected square in the reflected buckets, so that the scores are the same.
inline std::vector<unsigned char> bucketed_copy(const std::vector<unsigned char>& flat) {
  constexpr int Buckets = 8;
  std::vector<unsigned char> bytes(NetMagic, NetMagic + 4);
  for (int v : {NetInputs, Buckets, NetHidden, NetQA, NetQB, NetScale}) put32(bytes, v);
  for (int square = 0; square < 64; ++square) bytes.push_back(copy_bucket(square));
  const unsigned char* weights = flat.data() + NetFileOneHeader;
  for (int bucket = 0; bucket < Buckets; ++bucket)
    for (int input = 0; input < NetInputs; ++input) {
      const int from = bucket % 2 ? input ^ 7 : input;
      bytes.insert(bytes.end(), weights + 2L * from * NetHidden, weights + 2L * (from + 1) * NetHidden);
    }
  bytes.insert(bytes.end(), weights + 2L * NetInputs * NetHidden, flat.data() + flat.size());
  return bytes;
}

// The bucketed layout with random weights in every bucket (so that a half
// computed in the wrong bucket shows), with the copy's King buckets.
inline std::vector<unsigned char> random_bucketed_network(unsigned seed) {
  const std::vector<unsigned char> flat = random_flat_network(seed);
  std::vector<unsigned char> bytes = bucketed_copy(flat);
  std::mt19937 rng(seed + 1);
  std::uniform_int_distribution<int> first(-40, 40);
  for (long at = sizeof(NetFileHeader); at < static_cast<long>(sizeof(NetFileHeader)) + 2L * 8 * NetInputs * NetHidden; at += 2) {
    std::vector<unsigned char> value;
    put16(value, first(rng));
    bytes[static_cast<std::size_t>(at)] = value[0];
    bytes[static_cast<std::size_t>(at) + 1] = value[1];
  }
  return bytes;
}

}  // namespace tarvok::strong::testing
