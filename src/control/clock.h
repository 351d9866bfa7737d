// The engine's clock: monotonic milliseconds, which a test may replace by a fake.
#pragma once

namespace tarvok {

using Millis = long long;

// Milliseconds on a monotonic clock (never jumps with the time of day).
Millis now_ms();

// The source now_ms reads; nullptr means the steady clock. Tests install a fake.
extern Millis (*clock_source)();

}  // namespace tarvok
