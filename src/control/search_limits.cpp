#include "control/search_limits.h"

namespace tarvok {

InterfaceClock interface_clock{};
Millis hard_deadline_ms = NoDeadline;

bool search_must_stop() { return now_ms() >= hard_deadline_ms; }

}  // namespace tarvok
