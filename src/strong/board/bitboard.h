// Sets of squares as 64-bit words, and the attack tables of Knightmate's
// pieces: the royal King leaps like a knight, the Mann steps like an orthodox
// king, sliders look up magic bitboards (PEXT where the processor has it,
// chosen once at start-up; both give the same sets).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace tarvok::strong {

using Bitboard = std::uint64_t;

// Squares 0..63: file + 8 * rank, a1 = 0, h8 = 63.
inline constexpr int NoSquare = -1;
inline constexpr Bitboard square_bb(int square) { return Bitboard{1} << square; }
inline constexpr int file_of_square(int square) { return square & 7; }
inline constexpr int rank_of_square(int square) { return square >> 3; }
inline constexpr int make_square64(int file, int rank) { return file + 8 * rank; }
// The 0x88 square of the classic board and back.
inline constexpr int to_square64(int square0x88) { return (square0x88 & 7) + ((square0x88 & 0x70) >> 1); }
inline constexpr int to_square0x88(int square64) { return (square64 & 7) + ((square64 >> 3) << 4); }

inline constexpr Bitboard FileABB = 0x0101010101010101ULL;
inline constexpr Bitboard Rank1BB = 0xFFULL;
inline constexpr Bitboard file_bb(int file) { return FileABB << file; }
inline constexpr Bitboard rank_bb(int rank) { return Rank1BB << (8 * rank); }

inline int lsb(Bitboard b) { return std::countr_zero(b); }
// By arithmetic: std::popcount is a library call on the baseline x86-64.
inline int popcount(Bitboard b) {
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
}
inline bool more_than_one(Bitboard b) { return (b & (b - 1)) != 0; }
// The lowest square of a non-empty set, removed from it.
inline int pop_lsb(Bitboard& b) {
  const int square = lsb(b);
  b &= b - 1;
  return square;
}

// The attack tables, built once when the program starts and never changed;
// the lookups below read them inline.
namespace detail {

// PEXT as one instruction written out, so that it inlines into code built for
// any x86-64; it runs only where the processor has BMI2.
inline Bitboard pext(Bitboard value, Bitboard mask) {
#if defined(__x86_64__)
  Bitboard result;
  asm("pextq %2, %1, %0" : "=r"(result) : "r"(value), "r"(mask));
  return result;
#else
  (void)value;
  (void)mask;
  return 0;
#endif
}

// One slider on one square: the relevant occupancy, the magic factor, and
// where its attack sets start in the magic and in the PEXT table (both hold
// 2^bits entries per square, in different orders).
struct Slider {
  Bitboard mask = 0;
  Bitboard magic = 0;
  const Bitboard* magic_attacks = nullptr;
  const Bitboard* pext_attacks = nullptr;
  unsigned shift = 0;

  unsigned magic_index(Bitboard occupied) const {
    return static_cast<unsigned>(((occupied & mask) * magic) >> shift);
  }
  Bitboard by_magic(Bitboard occupied) const { return magic_attacks[magic_index(occupied)]; }
  // Only where the processor has BMI2.
  Bitboard by_pext(Bitboard occupied) const { return pext_attacks[pext(occupied, mask)]; }
};

struct AttackTables {
  std::array<std::array<Bitboard, 64>, 3> pawn{};
  std::array<Bitboard, 64> mann{};
  std::array<Bitboard, 64> king{};
  std::array<std::array<Bitboard, 64>, 64> between{};
  std::array<std::array<Bitboard, 64>, 64> line{};
  std::array<Slider, 64> bishop{};
  std::array<Slider, 64> rook{};
  std::vector<Bitboard> magic_table;
  std::vector<Bitboard> pext_table;
  bool has_pext = false;  // the processor has BMI2
  bool use_pext = false;  // and it is fast there
};

extern const AttackTables attack_tables;

inline Bitboard lookup(const Slider& s, Bitboard occupied) {
  return attack_tables.use_pext ? s.by_pext(occupied) : s.by_magic(occupied);
}

}  // namespace detail

// Attack sets; `color` is White (1) or Black (2), as in control/types.h.
inline Bitboard pawn_attacks(int color, int square) {
  return detail::attack_tables.pawn[static_cast<std::size_t>(color)][static_cast<std::size_t>(square)];
}
// One step in any direction.
inline Bitboard mann_attacks(int square) { return detail::attack_tables.mann[static_cast<std::size_t>(square)]; }
// The royal King's knight leaps.
inline Bitboard king_attacks(int square) { return detail::attack_tables.king[static_cast<std::size_t>(square)]; }
inline Bitboard bishop_attacks(int square, Bitboard occupied) {
  return detail::lookup(detail::attack_tables.bishop[static_cast<std::size_t>(square)], occupied);
}
inline Bitboard rook_attacks(int square, Bitboard occupied) {
  return detail::lookup(detail::attack_tables.rook[static_cast<std::size_t>(square)], occupied);
}
inline Bitboard queen_attacks(int square, Bitboard occupied) {
  return bishop_attacks(square, occupied) | rook_attacks(square, occupied);
}
// Any piece type but the pawn (PieceType values: Mann 2 .. King 6).
inline Bitboard piece_attacks(int type, int square, Bitboard occupied) {
  switch (type) {
    case 2: return mann_attacks(square);
    case 3: return bishop_attacks(square, occupied);
    case 4: return rook_attacks(square, occupied);
    case 5: return queen_attacks(square, occupied);
    case 6: return king_attacks(square);
    default: return 0;
  }
}

// The squares strictly between two squares on one line, empty when they share none.
inline Bitboard between_bb(int a, int b) {
  return detail::attack_tables.between[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}
// The whole line through two squares (edge to edge), empty when they share none.
inline Bitboard line_bb(int a, int b) {
  return detail::attack_tables.line[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

// Whether the slider tables are read with PEXT (BMI2) on this processor:
// where it has BMI2 and runs PEXT fast (not on AMD before Zen 3).
bool slider_lookup_uses_pext();
// Whether the processor has BMI2 at all, and the PEXT lookup itself whether
// it is chosen or not (the magic one where there is no BMI2), for the tests.
bool pext_available();
Bitboard bishop_attacks_pext(int square, Bitboard occupied);
Bitboard rook_attacks_pext(int square, Bitboard occupied);
// The same sets computed by the magic multiplication whatever the processor,
// for the tests that compare the two lookups.
Bitboard bishop_attacks_magic(int square, Bitboard occupied);
Bitboard rook_attacks_magic(int square, Bitboard occupied);

}  // namespace tarvok::strong
