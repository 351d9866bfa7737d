#include "control/report.h"

#include <cstdio>

#include "control/settings.h"

namespace tarvok {

void report_thinking(int depth, int score, Millis elapsed_ms, long long nodes, std::span<const Move> line) {
  const Millis shown = xboard_mode ? elapsed_ms / 10 : elapsed_ms / 1000;
  std::printf("%d %d %lld %lld ", depth, score, static_cast<long long>(shown), nodes);
  for (const Move& m : line) {
    std::printf("%c%d", file_letter(m.from), rank_digit(m.from));
    std::printf("%c%d ", file_letter(m.to), rank_digit(m.to));
  }
  std::printf("\n");
}

void report_status(Millis elapsed_ms, long long nodes, int depth, int moves_left, int moves_total,
                   const Move& current) {
  std::printf("stat01: %lld %lld %d %d %d", static_cast<long long>(elapsed_ms / 10), nodes, depth, moves_left,
              moves_total);
  if (current.from != current.to)
    std::printf(" %c%d%c%d", file_letter(current.from), rank_digit(current.from), file_letter(current.to),
                rank_digit(current.to));
  std::printf("\n");
}

}  // namespace tarvok
