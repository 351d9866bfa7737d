// The strong board's 64-bit key: a number for every piece on every square, the
// side to move, each set of castling rights and the en-passant file.
#pragma once

#include <array>
#include <cstdint>

namespace tarvok::strong {

struct ZobristKeys {
  std::array<std::array<std::uint64_t, 64>, 24> piece{};  // [piece code][square]
  std::array<std::uint64_t, 16> castling{};               // by the rights as bits
  std::array<std::uint64_t, 8> ep_file{};
  std::uint64_t side = 0;                                 // Black to move
};

// Generated at compile time from a fixed seed; the same keys on every run.
extern const ZobristKeys zobrist;

}  // namespace tarvok::strong
