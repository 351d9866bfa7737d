#include "strong/time_manager.h"

#include <algorithm>

#include "control/search_limits.h"
#include "control/settings.h"
#include "strong/search_params.h"

namespace tarvok::strong {

namespace {
// Kept back from every move for the interface and the operating system.
constexpr Millis Overhead = 30;
// The moves a clock without moves to go is expected to last.
constexpr int SuddenDeathMoves = 30;
// Clock values beyond this (some 35,000 years) count as this much, so that
// no sum or product below can leave the range of Millis.
constexpr Millis LongestClock = 1LL << 50;

Millis bounded(Millis ms) { return std::clamp<Millis>(ms, 0, LongestClock); }
}  // namespace

TimePlan plan_time() {
  const InterfaceClock& clock = interface_clock;
  if (clock.infinite) return {};
  if (clock.move_time_ms >= 0) {
    const Millis time = std::max<Millis>(bounded(clock.move_time_ms) - Overhead, 0);
    return {true, time, time, true};
  }
  if (clock.remaining_ms >= 0) {
    const Millis usable = std::max<Millis>(bounded(clock.remaining_ms) - Overhead, 0);
    const Millis increment = bounded(clock.increment_ms);
    const int moves = clock.moves_to_go > 0 ? std::min(clock.moves_to_go, 50) : SuddenDeathMoves;
    const Millis optimum = usable / (moves + 1) + increment * 3 / 4;
    // The increment arrives only after the move, so the clock itself bounds the maximum.
    const Millis maximum = std::min({optimum * 4, usable * 2 / 5 + increment * 3 / 4, usable * 4 / 5});
    return {true, std::min(optimum, maximum), maximum};
  }
  if (time_budget < DefaultTimeBudget) {
    const Millis budget = bounded(time_budget);
    return {true, budget / 2, budget};
  }
  return {};
}

double time_scale(int stable_iterations, double best_share, int score_drop) {
  const int stable = std::min(stable_iterations, params::StableIterationsMax);
  const double stability = params::StabilityBase - params::StabilityStep * stable;
  const double effort = params::EffortBase - std::clamp(best_share, 0.0, 1.0);
  const double falling = 1.0 + std::clamp(score_drop, 0, params::ScoreDropMax) / params::ScoreDropDivisor;
  return std::clamp(stability * effort * falling, params::TimeScaleMin, params::TimeScaleMax);
}

Millis stop_time(const TimePlan& plan, Millis start) {
  const Millis soft = plan.limited && plan.maximum < NoDeadline - start ? start + plan.maximum : NoDeadline;
  return std::min(soft, hard_deadline_ms);
}

}  // namespace tarvok::strong
