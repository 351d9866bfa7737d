// The strong search's thinking line: depth, score, time, nodes and the best line.
#pragma once

#include "control/clock.h"
#include "control/move.h"

namespace tarvok::strong {

// Writes the thinking line through the engine's one reporting function. A mate score is shown as 100000 plus the moves to mate.
void print_thinking_line(int depth, int score, Millis elapsed_ms, long long nodes, const Move* line, int length);

// The score as the interface shows it.
int shown_score(int score);

}  // namespace tarvok::strong
