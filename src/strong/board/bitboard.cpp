/*
 * Computes every attack table by walking rays and leaps on an empty or partly filled board, and
 * stores them in one constant object during static initialisation. build() fills the leaper and
 * pawn sets first, then runs build_sliders for Rook and Bishop with a shared offset, so that both
 * kinds lie one after the other in the same two vectors. The walks of slide() are the reference
 * that both slider lookups reproduce, and the line and between sets are cut out of them too.
 * Initialisers of globals in other translation units must not count on the tables being ready.
 */
#include "strong/board/bitboard.h"

#include <array>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVOK_HAS_PEXT 1
#else
#define TARVOK_HAS_PEXT 0
#endif

#include "control/types.h"

namespace tarvok::strong {

namespace {

using detail::AttackTables;
using detail::Slider;

// Each pair is a file step and a rank step.
constexpr std::array<std::array<int, 2>, 4> RookDirections{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr std::array<std::array<int, 2>, 4> BishopDirections{{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// The squares a slider on `square` reaches along `directions`, stopping on the first occupied square.
Bitboard slide(const std::array<std::array<int, 2>, 4>& directions, int square, Bitboard occupied) {
  Bitboard attacks = 0;
  for (const auto& [df, dr] : directions) {
    // Stepping by file and rank, not by square number, keeps a ray from wrapping from the h-file
    // to the a-file.
    int f = file_of_square(square) + df, r = rank_of_square(square) + dr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      const int s = make_square64(f, r);
      attacks |= square_bb(s);
      // The blocker's square is already in the set, whatever its colour; callers mask out their
      // own pieces.
      if (occupied & square_bb(s)) break;
      f += df;
      r += dr;
    }
  }
  return attacks;
}

// Offsets that leave the board are dropped: of the King's eight leaps from a1 only b3 (17) and c2
// (10) remain.
Bitboard leaps(int square, const std::array<std::array<int, 2>, 8>& offsets) {
  Bitboard b = 0;
  for (const auto& [df, dr] : offsets) {
    const int f = file_of_square(square) + df, r = rank_of_square(square) + dr;
    if (f >= 0 && f < 8 && r >= 0 && r < 8) b |= square_bb(make_square64(f, r));
  }
  return b;
}

// A fixed xorshift generator for the magic search (the same factors on every run).
struct MagicRandom {
  // Must start non-zero, as xorshift never leaves zero.
  std::uint64_t s;
  std::uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ULL;
  }
  // The AND of three draws leaves about one bit in eight set; sparse factors are more often usable
  // as magics.
  std::uint64_t sparse() { return next() & next() & next(); }
};

// Fills the magic and PEXT entries of one slider kind. The subsets are
// enumerated in carry-rippler order, which is the order of their PEXT index.
void build_sliders(AttackTables& t, std::array<Slider, 64>& sliders, const std::array<std::array<int, 2>, 4>& directions,
                   std::size_t& offset) {
  constexpr std::array<std::uint64_t, 8> Seeds{728, 10316, 55013, 32803, 12281, 15100, 16645, 255};
  std::vector<Bitboard> occupancy(4096), reference(4096);
  // Marks which attempt last wrote a table entry, so the table need not be cleared for every new
  // factor. The attempt count runs on across squares, which keeps old marks stale.
  std::vector<int> epoch(4096, 0);
  int attempt = 0;
  for (int square = 0; square < 64; ++square) {
    Slider& s = sliders[static_cast<std::size_t>(square)];
    // A piece on the far edge hides nothing behind it, so edges are left out unless the slider
    // stands on that edge. A Rook on a1 keeps a2-a7 and b1-g1: 12 bits, shift 52, 4096 entries.
    const Bitboard edges = ((rank_bb(0) | rank_bb(7)) & ~rank_bb(rank_of_square(square))) |
                           ((file_bb(0) | file_bb(7)) & ~file_bb(file_of_square(square)));
    s.mask = slide(directions, square, 0) & ~edges;
    s.shift = static_cast<unsigned>(64 - popcount(s.mask));
    std::size_t size = 0;
    Bitboard b = 0;
    do {
      occupancy[size] = b;
      reference[size] = slide(directions, square, b);
      t.pext_table[offset + size] = reference[size];
      ++size;
      // Steps to the next subset of the mask; after the full mask it wraps to 0 and ends the loop.
      b = (b - s.mask) & s.mask;
    } while (b);

    // These point into the vectors' storage, so the vectors must have their final size by now, and
    // a copied AttackTables would still point into the original's.
    s.magic_attacks = t.magic_table.data() + offset;
    s.pext_attacks = t.pext_table.data() + offset;
    Bitboard* table = &t.magic_table[offset];
    MagicRandom rng{Seeds[static_cast<std::size_t>(rank_of_square(square))]};
    for (std::size_t i = 0; i < size;) {
      // Skips factors that spread the mask too thinly over the top byte, before the costly trial.
      for (s.magic = 0; popcount((s.magic * s.mask) >> 56) < 6;) s.magic = rng.sparse();
      ++attempt;
      for (i = 0; i < size; ++i) {
        const unsigned index = s.magic_index(occupancy[i]);
        if (epoch[index] < attempt) {
          epoch[index] = attempt;
          table[index] = reference[i];
        } else if (table[index] != reference[i]) {
          break;
        }
      }
    }
    offset += size;
  }
}

AttackTables build() {
  AttackTables t;
  constexpr std::array<std::array<int, 2>, 8> MannSteps{{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
  constexpr std::array<std::array<int, 2>, 8> KingLeaps{{{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};
  for (int s = 0; s < 64; ++s) {
    t.mann[static_cast<std::size_t>(s)] = leaps(s, MannSteps);
    t.king[static_cast<std::size_t>(s)] = leaps(s, KingLeaps);
    const Bitboard b = square_bb(s);
    // From e4 (28) White's captures are d5 (35) and f5 (37), Black's d3 (19) and f3 (21). Masking
    // the edge file first prevents wrapping.
    t.pawn[White][static_cast<std::size_t>(s)] = ((b & ~file_bb(0)) << 7) | ((b & ~file_bb(7)) << 9);
    t.pawn[Black][static_cast<std::size_t>(s)] = ((b & ~file_bb(0)) >> 9) | ((b & ~file_bb(7)) >> 7);
  }
  // The sums of 2^bits over the 64 squares, for Rook and for Bishop.
  t.magic_table.resize(102400 + 5248);
  t.pext_table.resize(102400 + 5248);
  std::size_t offset = 0;
  build_sliders(t, t.rook, RookDirections, offset);
  build_sliders(t, t.bishop, BishopDirections, offset);
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      if (a == b) continue;
      for (const auto* directions : {&RookDirections, &BishopDirections}) {
        if (!(slide(*directions, a, 0) & square_bb(b))) continue;
        t.line[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
            (slide(*directions, a, 0) & slide(*directions, b, 0)) | square_bb(a) | square_bb(b);
        // Each square blocks the other's ray, so only the squares in the middle are common: a1 and
        // d4 give b2 and c3.
        t.between[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
            slide(*directions, a, square_bb(b)) & slide(*directions, b, square_bb(a));
      }
    }
#if TARVOK_HAS_PEXT
  // Fills the data the processor queries below read, as static initialisation may run this early.
  __builtin_cpu_init();
  // AMD's families 15h and 17h (up to Zen 2) run PEXT in microcode, many
  // times slower than the multiplication: they keep the magic lookup.
  t.has_pext = __builtin_cpu_supports("bmi2");
  t.use_pext = t.has_pext && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
#endif
  return t;
}

}  // namespace

const AttackTables detail::attack_tables = build();

bool slider_lookup_uses_pext() { return detail::attack_tables.use_pext; }

bool pext_available() { return detail::attack_tables.has_pext; }

namespace {

// The PEXT lookup where the processor has BMI2, the magic one elsewhere.
Bitboard pext_if_available(const Slider& s, Bitboard occupied) {
  return detail::attack_tables.has_pext ? s.by_pext(occupied) : s.by_magic(occupied);
}

}  // namespace

Bitboard bishop_attacks_pext(int square, Bitboard occupied) {
  return pext_if_available(detail::attack_tables.bishop[static_cast<std::size_t>(square)], occupied);
}
Bitboard rook_attacks_pext(int square, Bitboard occupied) {
  return pext_if_available(detail::attack_tables.rook[static_cast<std::size_t>(square)], occupied);
}

Bitboard bishop_attacks_magic(int square, Bitboard occupied) {
  return detail::attack_tables.bishop[static_cast<std::size_t>(square)].by_magic(occupied);
}
Bitboard rook_attacks_magic(int square, Bitboard occupied) {
  return detail::attack_tables.rook[static_cast<std::size_t>(square)].by_magic(occupied);
}

}  // namespace tarvok::strong
