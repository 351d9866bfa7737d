/*
 * Keeps a per-thread table of running evaluation errors, indexed by side and a hash of the pawns.
 * pawn_slot derives the slot from the current global board, corrected_eval adds the stored error
 * to a raw score, and update_correction blends in a newly measured one.
 */
#include "strong/correction.h"

#include <array>
#include <cstdint>

#include "control/types.h"
#include "position/position.h"
#include "strong/search_params.h"

namespace tarvok::strong {

namespace {

inline constexpr int Slots = 1 << 14;
// Corrections are kept in 1/Grain centipawns, so that small steps add up.
inline constexpr int Grain = 256;

// [side][slot]
thread_local constinit std::array<std::array<std::int32_t, Slots>, 3> Correction{};

constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

// A fixed random number for a pawn of each colour on each square.
struct PawnKeys {
  std::array<std::array<std::uint64_t, BoardSize>, 3> keys{};
  constexpr PawnKeys() {
    for (int color = White; color <= Black; ++color)
      for (int square = 0; square < BoardSize; ++square) keys[color][square] = mix(color * BoardSize + square + 1);
  }
};
constexpr PawnKeys Keys;

}  // namespace

// Xor makes the order within PieceList irrelevant; negative entries are skipped before they can
// index Board.
int pawn_slot() {
  std::uint64_t key = 0;
  for (int color = White; color <= Black; ++color) {
    for (int square : PieceList[color]) {
      if (square >= 0 && Board[square].type == Pawn) key ^= Keys.keys[color][square];
    }
  }
  return static_cast<int>(key & (Slots - 1));
}

// Division truncates toward zero: an entry of 640 adds 2, one of -640 subtracts 2.
int corrected_eval(int side, int slot, int raw) { return raw + Correction[side][slot] / Grain; }

void update_correction(int side, int slot, int raw, int searched, int depth) {
  std::int32_t& entry = Correction[side][slot];
  const int weight = depth + 1 < params::CorrectionMaxWeight ? depth + 1 : params::CorrectionMaxWeight;
  const int limit = params::CorrectionLimit * Grain;
  // Weighted average of the old entry and the new error in grains; depth + 1 lets a depth 0 search
  // still count.
  int value = (entry * (params::CorrectionWeightScale - weight) + (searched - raw) * Grain * weight) /
              params::CorrectionWeightScale;
  if (value > limit) value = limit;
  if (value < -limit) value = -limit;
  entry = value;
}

// Resets the calling thread's table only, as Correction is thread_local.
void clear_correction() { Correction = {}; }

}  // namespace tarvok::strong
