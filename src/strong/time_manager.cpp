#include "strong/time_manager.h"

#include <algorithm>

#include "control/search_limits.h"
#include "control/settings.h"

namespace tarvok::strong {

namespace {
// Kept back from every move for the interface and the operating system.
constexpr Millis Overhead = 30;
// The moves a clock without moves to go is expected to last.
constexpr int SuddenDeathMoves = 30;
}  // namespace

TimePlan plan_time() {
  const InterfaceClock& clock = interface_clock;
  if (clock.infinite) return {};
  if (clock.move_time_ms >= 0) {
    const Millis time = std::max<Millis>(clock.move_time_ms - Overhead, 0);
    return {true, time, time, true};
  }
  if (clock.remaining_ms >= 0) {
    const Millis usable = std::max<Millis>(clock.remaining_ms - Overhead, 0);
    const Millis increment = std::max<Millis>(clock.increment_ms, 0);
    const int moves = clock.moves_to_go > 0 ? std::min(clock.moves_to_go, 50) : SuddenDeathMoves;
    const Millis optimum = usable / (moves + 1) + increment * 3 / 4;
    // The increment arrives only after the move, so the clock itself bounds the maximum.
    const Millis maximum = std::min({optimum * 4, usable * 2 / 5 + increment * 3 / 4, usable * 4 / 5});
    return {true, std::min(optimum, maximum), maximum};
  }
  if (time_budget < DefaultTimeBudget) {
    return {true, time_budget / 2, time_budget};
  }
  return {};
}

Millis stop_time(const TimePlan& plan, Millis start) {
  const Millis soft = plan.limited ? start + plan.maximum : NoDeadline;
  return std::min(soft, hard_deadline_ms);
}

}  // namespace tarvok::strong
