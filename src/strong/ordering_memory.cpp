/*
 * Updates the calling thread's killers and quiet history in place, so a reset reaches only the
 * thread that runs it.
 */
#include "strong/ordering_memory.h"

namespace tarvok::strong {

thread_local constinit std::array<KillerPair, MaxPly + 1> Killers{};
thread_local constinit std::array<std::array<std::array<int, 64>, 64>, 3> History{};

void credit_quiet(int side, const Move& m, int bonus) {
  int& entry = History[side][square64(m.from)][square64(m.to)];
  // The bound needs a magnitude of at most HistoryLimit; at 8192 a bonus of 1000 adds 1000 - 500.
  const int magnitude = bonus < 0 ? -bonus : bonus;
  // Gravity: the nearer the limit, the smaller the step, so entries never leave ±HistoryLimit.
  entry += bonus - entry * magnitude / HistoryLimit;
}

void add_killer(int ply, const Move& m) {
  const PackedMove packed = pack_move(m);
  KillerPair& pair = Killers[ply];
  // Without this return a repeated killer would fill both slots.
  if (pair[0] == packed) return;
  pair[1] = pair[0];
  pair[0] = packed;
}

void clear_ordering_memory() {
  Killers = {};
  History = {};
}

void start_ordering_memory() {
  Killers = {};
  // Division truncates toward zero: 5 becomes 2, -5 becomes -2.
  for (auto& side : History)
    for (auto& row : side)
      for (int& entry : row) entry /= 2;
}

}  // namespace tarvok::strong
