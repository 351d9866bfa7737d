// Sets of squares as 64-bit words, and the attack tables of Knightmate's
// pieces: the royal King leaps like a knight, the Mann steps like an orthodox
// king, sliders look up magic bitboards (PEXT where the processor has it,
// chosen once at start-up; both give the same sets).
#pragma once

#include <bit>
#include <cstdint>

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
inline int popcount(Bitboard b) { return std::popcount(b); }
inline bool more_than_one(Bitboard b) { return (b & (b - 1)) != 0; }
// The lowest square of a non-empty set, removed from it.
inline int pop_lsb(Bitboard& b) {
  const int square = lsb(b);
  b &= b - 1;
  return square;
}

// Attack sets; `color` is White (1) or Black (2), as in control/types.h.
Bitboard pawn_attacks(int color, int square);
Bitboard mann_attacks(int square);        // one step in any direction
Bitboard king_attacks(int square);        // the royal King's knight leaps
Bitboard bishop_attacks(int square, Bitboard occupied);
Bitboard rook_attacks(int square, Bitboard occupied);
inline Bitboard queen_attacks(int square, Bitboard occupied) {
  return bishop_attacks(square, occupied) | rook_attacks(square, occupied);
}
// Any piece type but the pawn (PieceType values: Mann 2 .. King 6).
Bitboard piece_attacks(int type, int square, Bitboard occupied);

// The squares strictly between two squares on one line, empty when they share none.
Bitboard between_bb(int a, int b);
// The whole line through two squares (edge to edge), empty when they share none.
Bitboard line_bb(int a, int b);

// Whether the slider tables are read with PEXT (BMI2) on this processor.
bool slider_lookup_uses_pext();
// The same sets computed by the magic multiplication whatever the processor,
// for the tests that compare the two lookups.
Bitboard bishop_attacks_magic(int square, Bitboard occupied);
Bitboard rook_attacks_magic(int square, Bitboard occupied);

}  // namespace tarvok::strong
