#include "support/classic_exchange.h"

#include <array>

#include "position/attack.h"
#include "position/position.h"
#include "strong/see.h"

namespace tarvok::testing {

using strong::SeeValue;

namespace {

// Squares whose piece has already taken part in the exchange.
using Removed = std::array<bool, BoardSize>;

// True when the piece of `color` on `from` attacks `target`, looking through
// pieces that have left the board in the exchange.
bool attacks(int color, int from, int target, const Removed& removed) {
  const int type = Board[from].type;
  if (type == Pawn) {
    const int diff = target - from;
    return diff == ForwardStep[color] - 1 || diff == ForwardStep[color] + 1;
  }
  const DirectionEntry& entry = direction(from - target);
  if (!(entry.mask & (1 << type))) return false;
  int q = target + entry.step;
  while (q != from) {
    if (!on_board(q)) return false;
    if (Board[q].color != NoColor && !removed[q]) return false;
    q += entry.step;
  }
  return true;
}

// The square of the least valuable piece of `color` that attacks `target`, or -1.
int least_valuable_attacker(int color, int target, const Removed& removed) {
  int best = -1;
  int best_value = 1 << 30;
  for (int square : PieceList[color]) {
    if (square < 0 || removed[square]) continue;
    const int value = SeeValue[Board[square].type];
    if (value >= best_value) continue;
    if (attacks(color, square, target, removed)) {
      best = square;
      best_value = value;
    }
  }
  return best;
}

}  // namespace

int classic_static_exchange(int side, const Move& m) {
  Removed removed{};
  std::array<int, 40> gain{};
  const int target = m.to;
  int depth = 0;
  gain[0] = SeeValue[m.captured_type];
  // The piece now standing on the target square, which the next capture takes.
  int on_target = m.special >= Mann ? m.special : m.type;
  if (m.special >= Mann) gain[0] += SeeValue[m.special] - SeeValue[Pawn];
  removed[m.from] = true;
  if (m.special == -1) removed[GameState.ep_square] = true;
  int color = OpponentOf[side];
  for (;;) {
    const int attacker = least_valuable_attacker(color, target, removed);
    if (attacker < 0 || depth + 1 >= static_cast<int>(gain.size())) break;
    // The King may only take last: any remaining defender would make the capture illegal.
    if (Board[attacker].type == King) {
      removed[attacker] = true;
      const bool defended = least_valuable_attacker(OpponentOf[color], target, removed) >= 0;
      removed[attacker] = false;
      if (defended) break;
    }
    ++depth;
    gain[depth] = SeeValue[on_target] - gain[depth - 1];
    on_target = Board[attacker].type;
    removed[attacker] = true;
    color = OpponentOf[color];
  }
  while (depth > 0) {
    // The side that captured at `depth` could have declined.
    gain[depth - 1] = -(-gain[depth - 1] > gain[depth] ? -gain[depth - 1] : gain[depth]);
    --depth;
  }
  return gain[0];
}

}  // namespace tarvok::testing
