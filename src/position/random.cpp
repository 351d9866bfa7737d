#include "position/random.h"

namespace tarvok {

RandomState Random{};

namespace {
unsigned int FixedSeed = 0;
}

void engine_srand(unsigned int seed) {
  std::int32_t word = static_cast<std::int32_t>(seed);
  if (word == 0) word = 1;
  std::uint32_t r[34];
  r[0] = static_cast<std::uint32_t>(word);
  for (int i = 1; i < 31; ++i) {
    // Schrage's method for 16807 * word mod (2^31 - 1), exactly as the C library computes it.
    std::int32_t hi = word / 127773;
    std::int32_t lo = word % 127773;
    word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    r[i] = static_cast<std::uint32_t>(word);
  }
  for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
  for (int i = 0; i < 34; ++i) Random.ring[i] = r[i];
  Random.index = 34;
  // The library discards the first 310 outputs of the feedback sequence.
  for (int i = 34; i < 344; ++i) engine_rand();
}

void set_fixed_seed(unsigned int seed) { FixedSeed = seed; }
unsigned int fixed_seed() { return FixedSeed; }

}  // namespace tarvok
