#include "strong/thinking.h"

#include <cstdio>

#include "control/settings.h"
#include "strong/score.h"

namespace tarvok::strong {

int shown_score(int score) {
  if (score >= MateBound) return 100000 + (MateScore - score + 1) / 2;
  if (score <= -MateBound) return -(100000 + (MateScore + score) / 2);
  return score;
}

void print_thinking_line(int depth, int score, Millis elapsed_ms, long long nodes, const Move* line, int length) {
  const long long time = xboard_mode ? elapsed_ms / 10 : elapsed_ms / 1000;
  std::printf("%d %d %lld %lld ", depth, shown_score(score), time, nodes);
  for (int i = 0; i < length; ++i) {
    const Move& m = line[i];
    std::printf("%c%d%c%d", 'a' + (m.from & 7), m.from / 16 + 1, 'a' + (m.to & 7), m.to / 16 + 1);
    if (m.special >= Mann) std::printf("%c", " pmbrqk"[m.special]);
    std::printf(" ");
  }
  std::printf("\n");
}

}  // namespace tarvok::strong
