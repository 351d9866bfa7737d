// The shape of the strong style's network and its quantization, shared by the
// engine and the trainer (tools/train.cpp).
//
// Inputs: one per (own or opponent's piece, type, square) as a side sees the
// board, its home rank as rank 1 (Black's view flips the ranks): 768 for each
// of the two sides. The first layer maps them to NetHidden values per side (the
// accumulator); the output layer takes the side to move's half and then the
// other side's, each through the squared clipped activation clamp(x, 0, 1)^2,
// to one score in centipawns.
//
// Quantized: first-layer weights and biases times NetQA in int16, output
// weights times NetQB in int16 (|w| <= 127, so that a clipped value times a
// weight fits int16), the output bias times NetQA * NetQB in int32.
#pragma once

#include <cstdint>

namespace tarvok::strong {

inline constexpr int NetInputs = 768;
inline constexpr int NetHidden = 256;
inline constexpr int NetQA = 255;
inline constexpr int NetQB = 64;
inline constexpr int NetScale = 400;  // centipawns per unit of the float output
inline constexpr int NetOutputWeightLimit = 127;

// The input of a piece of type `type` (1..6) on square `square64` (a1 = 0 .. h8 = 63),
// `own` when it belongs to the side whose view this is, that side being Black when `flip`.
inline constexpr int net_input(bool own, int type, int square64, bool flip) {
  return (own ? 0 : 384) + (type - 1) * 64 + (flip ? square64 ^ 56 : square64);
}

// The file the engine embeds: a header, then the weights in this order, little-endian.
inline constexpr char NetMagic[4] = {'T', 'V', 'N', '1'};
struct NetFileHeader {
  char magic[4];
  std::int32_t inputs;
  std::int32_t hidden;
  std::int32_t qa;
  std::int32_t qb;
  std::int32_t scale;
};
// After the header: int16 first[NetInputs][NetHidden], int16 first_bias[NetHidden],
// int16 output[2 * NetHidden], int32 output_bias.
inline constexpr long NetFileSize = static_cast<long>(sizeof(NetFileHeader)) + 2L * NetInputs * NetHidden +
                                    2L * NetHidden + 2L * 2 * NetHidden + 4;

}  // namespace tarvok::strong
