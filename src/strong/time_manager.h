// How long the strong search may think about one move, from what the interface said about the clock.
#pragma once

#include "control/clock.h"

namespace tarvok::strong {

struct TimePlan {
  bool limited = false;  // false: only the depth limit, the hard deadline or input end the search
  Millis optimum = 0;    // no new iteration starts after this much of the move's time
  Millis maximum = 0;    // the running iteration is abandoned at this point
  bool fixed = false;    // a fixed time per move: iterations go on until the maximum
};

// The time for the coming move, from interface_clock: a fixed time per move,
// or a share of the remaining clock by the moves to go and the increment; the
// per-move budget of the settings when the interface gave no clock.
TimePlan plan_time();

// How much of the optimum the next iteration may start within, as a factor: less
// when the best move has stayed the same for `stable_iterations` iterations and
// took a large share of the last iteration's nodes, more when the score dropped
// by `score_drop` centipawns since the iteration before.
double time_scale(int stable_iterations, double best_share, int score_drop);

// The moment the search must stop: `start` plus the maximum, never past hard_deadline_ms.
Millis stop_time(const TimePlan& plan, Millis start);

}  // namespace tarvok::strong
