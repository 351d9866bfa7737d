/*
 * Calls clock_source when set, else counts steady-clock milliseconds, meaningful as differences
 * between two readings.
 */
#include "control/clock.h"

#include <chrono>

namespace tarvok {

Millis (*clock_source)() = nullptr;

Millis now_ms() {
  if (clock_source) return clock_source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tarvok
