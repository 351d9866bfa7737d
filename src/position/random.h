// The engine's pseudo-random numbers. This reproduces the C library's
// srand()/rand() sequence (the additive feedback generator of glibc) without
// the library's locking, so the hot evaluation path can draw numbers cheaply.
#pragma once

#include <cstdint>

namespace tarvok {

void engine_srand(unsigned int seed);

struct RandomState {
  std::uint32_t ring[64];
  unsigned index;
};
extern RandomState Random;

// Returns a number in [0, 2147483647], as rand() does after srand().
inline int engine_rand() {
  unsigned i = Random.index++;
  std::uint32_t value = Random.ring[(i - 31) & 63] + Random.ring[(i - 3) & 63];
  Random.ring[i & 63] = value;
  return static_cast<int>(value >> 1);
}

// Tests and benchmarks fix the seed that init_hash_tables uses; 0 means "seed from the clock".
void set_fixed_seed(unsigned int seed);
unsigned int fixed_seed();

}  // namespace tarvok
