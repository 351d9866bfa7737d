#include "strong/thinking.h"

#include <span>

#include "control/report.h"
#include "strong/score.h"
#include "strong/table.h"

namespace tarvok::strong {

int shown_score(int score) {
  if (score >= MateBound) return 100000 + (MateScore - score + 1) / 2;
  if (score <= -MateBound) return -(100000 + (MateScore + score) / 2);
  return score;
}

void print_thinking_line(int depth, int score, Millis elapsed_ms, long long nodes, const Move* line, int length) {
  report_thinking(depth, shown_score(score), elapsed_ms, nodes,
                  std::span<const Move>(line, static_cast<std::size_t>(length)), table_fill_permille());
}

}  // namespace tarvok::strong
