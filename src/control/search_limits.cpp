#include "control/search_limits.h"

namespace tarvok {

InterfaceClock interface_clock{};
Millis hard_deadline_ms = NoDeadline;
SearchStop stop_request = SearchStop::None;
bool search_stopped = false;
bool poll_input_during_search = false;
SearchProgress search_progress{};

Millis hard_limit_ms(const InterfaceClock& clock) {
  if (clock.infinite) return NoDeadline;
  Millis limit = NoDeadline;
  if (clock.remaining_ms >= 0) {
    const Millis tenth = clock.remaining_ms / 10;
    const Millis third = clock.remaining_ms / 3 - ClockSafetyMs;
    limit = third > tenth ? third : tenth;
    if (limit < 1) limit = 1;
  }
  if (clock.move_time_ms >= 0 && clock.move_time_ms < limit) limit = clock.move_time_ms;
  return limit;
}

void begin_search_limits(Millis start) {
  const Millis limit = hard_limit_ms(interface_clock);
  hard_deadline_ms = limit >= NoDeadline - start ? NoDeadline : start + limit;
  stop_request = SearchStop::None;
  search_stopped = false;
}

bool search_must_stop() {
  if (poll_input_during_search) {
    const SearchStop asked = poll_input();
    if (static_cast<int>(asked) > static_cast<int>(stop_request)) stop_request = asked;
  }
  return stop_request != SearchStop::None || now_ms() >= hard_deadline_ms;
}

}  // namespace tarvok
