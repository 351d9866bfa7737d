// The shape of the strong style's network and its quantization, shared by the
// engine and the trainer (tools/train.cpp).
//
// Inputs: one per (own or opponent's piece, type, square) as a side sees the
// board, its home rank as rank 1 (Black's view flips the ranks): 768 for each
// of the two sides, in one of up to NetMaxBuckets sets chosen by where that
// side's own King stands. With the King on the e- to h-file the view is also
// reflected from the a-file to the h-file, so that the buckets need cover only
// the a- to d-files. The first layer maps the inputs to NetHidden values per
// side (the accumulator); the output layer takes the side to move's half and
// then the other side's, each through the squared clipped activation
// clamp(x, 0, 1)^2, to one score in centipawns.
//
// Quantized: first-layer weights and biases times NetQA in int16, output
// weights times NetQB in int16 (|w| <= 127, so that a clipped value times a
// weight fits int16), the output bias times NetQA * NetQB in int32.
#pragma once

#include <array>
#include <cstdint>

namespace tarvok::strong {

inline constexpr int NetInputs = 768;
inline constexpr int NetHidden = 512;
inline constexpr int NetMaxBuckets = 8;
inline constexpr int NetQA = 255;
inline constexpr int NetQB = 64;
inline constexpr int NetScale = 400;  // centipawns per unit of the float output
inline constexpr int NetOutputWeightLimit = 127;

// A King bucket entry: the bucket in the low four bits, NetMirrorBit when the view is reflected.
inline constexpr std::uint8_t NetMirrorBit = 0x10;
inline constexpr int net_bucket(std::uint8_t entry) { return entry & 15; }
inline constexpr bool net_mirrored(std::uint8_t entry) { return (entry & NetMirrorBit) != 0; }

// The buckets of the fifth network, by the own King's square as its side sees
// the board (a1 = 0 .. h8 = 63), chosen from where the King stood in the
// fourth network's self-play: at home on e1 (30% of the positions), g1 (20%),
// c1 or f1 (6%), a1 or h1 (3%), on the second rank at the wing (7%) or in the
// centre (9%), on the third rank (11%), and further up (12%).
inline constexpr std::array<std::uint8_t, 64> net_king_buckets() {
  std::array<std::uint8_t, 64> table{};
  for (int square = 0; square < 64; ++square) {
    const int rank = square / 8, file = square % 8;
    const int near = file < 4 ? file : 7 - file;  // the file once reflected: 0 (a) .. 3 (d)
    int bucket;
    if (rank == 0) bucket = near == 3 ? 0 : near == 1 ? 1 : near == 2 ? 2 : 3;
    else if (rank == 1) bucket = near < 2 ? 4 : 5;
    else if (rank == 2) bucket = 6;
    else bucket = 7;
    table[static_cast<std::size_t>(square)] =
        static_cast<std::uint8_t>(bucket | (file >= 4 ? NetMirrorBit : 0));
  }
  return table;
}

// The input of a piece of type `type` (1..6) on square `square64` (a1 = 0 .. h8 = 63),
// `own` when it belongs to the side whose view this is, that side being Black when `flip`,
// the view reflected when `mirror`; within a bucket's set.
inline constexpr int net_input(bool own, int type, int square64, bool flip, bool mirror = false) {
  return (own ? 0 : 384) + (type - 1) * 64 + (square64 ^ (flip ? 56 : 0) ^ (mirror ? 7 : 0));
}

// The files the engine reads: a header, then the weights in this order, little-endian.
//
// The fifth layout: magic "TVN2", then int32 inputs, buckets, hidden, qa, qb,
// scale; uint8 king_buckets[64] (entries as above); int16
// first[buckets][NetInputs][NetHidden], int16 first_bias[NetHidden], int16
// output[2 * NetHidden], int32 output_bias.
inline constexpr char NetMagic[4] = {'T', 'V', 'N', '2'};
struct NetFileHeader {
  char magic[4];
  std::int32_t inputs;
  std::int32_t buckets;
  std::int32_t hidden;
  std::int32_t qa;
  std::int32_t qb;
  std::int32_t scale;
  std::uint8_t king_buckets[64];
};
static_assert(sizeof(NetFileHeader) == 92);
// The size of a file of this layout with `buckets` buckets, `hidden` values per side.
inline constexpr long net_file_size(int buckets, int hidden = NetHidden) {
  return static_cast<long>(sizeof(NetFileHeader)) + 2L * buckets * NetInputs * hidden + 2L * hidden +
         2L * 2 * hidden + 4;
}

// The layout of the first four networks, which still load: no buckets, no
// reflection. Magic "TVN1", then int32 inputs, hidden, qa, qb, scale, then the
// weights as above for one bucket.
inline constexpr char NetMagicOne[4] = {'T', 'V', 'N', '1'};
inline constexpr long NetFileOneHeader = 24;
inline constexpr long NetFileOneSize =
    NetFileOneHeader + 2L * NetInputs * NetHidden + 2L * NetHidden + 2L * 2 * NetHidden + 4;

}  // namespace tarvok::strong
