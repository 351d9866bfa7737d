/*
 * Prints a search's thinking lines, progress and end to standard output, in the format that
 * uci_mode and xboard_mode select. report_full_thinking writes the long UCI line itself and hands
 * other modes to report_thinking, which passes UCI calls on to a shorter writer. Both UCI paths
 * finish in print_uci_line, which adds the moves and the line end, so every other field must be
 * printed before it.
 */
#include "control/report.h"

#include <cstdio>

#include "control/settings.h"

namespace tarvok {

namespace {

// An elapsed time of zero counts as 1 ms to avoid dividing by zero: 500 nodes in 0 ms show as
// 500000 per second.
long long per_second(long long nodes, Millis elapsed_ms) { return nodes * 1000 / (elapsed_ms > 0 ? elapsed_ms : 1); }

// Ends the line even without moves, since the callers leave their own text without a newline.
void print_uci_line(std::span<const Move> line) {
  if (!line.empty()) std::printf(" pv");
  char text[8];
  for (const Move& m : line) {
    uci_move_text(m, text);
    std::printf(" %s", text);
  }
  std::printf("\n");
}

void report_uci_thinking(int depth, int score, Millis elapsed_ms, long long nodes, std::span<const Move> line,
                         int hashfull, bool line_mates) {
  std::printf("info depth %d multipv 1 ", depth);
  const int size = static_cast<int>(line.size());
  // Tested before ClassicMate, whose range also contains these scores. The distance is taken from
  // the magnitude and the sign put back: 100003 gives mate 3, -100003 gives mate -3.
  if (score >= MateShown || score <= -MateShown) {
    std::printf("score mate %d ", score > 0 ? score - MateShown : -(-score - MateShown));
  } else if ((score >= ClassicMate || score <= -ClassicMate) && size > 0 && line_mates) {
    // Plies become moves, rounded up: a mate after 5 plies is mate 3, one after 4 plies is mate 2.
    const int moves = (size + 1) / 2;
    std::printf("score mate %d ", score > 0 ? moves : -moves);
  } else {
    std::printf("score cp %d ", score);
  }
  std::printf("nodes %lld nps %lld hashfull %d time %lld", nodes, per_second(nodes, elapsed_ms), hashfull,
              static_cast<long long>(elapsed_ms));
  print_uci_line(line);
}

}  // namespace

void report_full_thinking(const ThinkingLine& t) {
  std::span<const Move> line = t.line;
  if (!uci_mode) {
    report_thinking(t.depth, t.score, t.elapsed_ms, t.nodes, line, t.hashfull);
    return;
  }
  // seldepth is raised to depth when smaller, so a caller that leaves it at 0 still gets a
  // consistent line.
  std::printf("info depth %d seldepth %d multipv %d ", t.depth, t.seldepth > t.depth ? t.seldepth : t.depth,
              t.multipv);
  if (t.score >= MateShown) std::printf("score mate %d", t.score - MateShown);
  else if (t.score <= -MateShown) std::printf("score mate %d", -(-t.score - MateShown));
  else std::printf("score cp %d", t.score);
  if (t.bound == ScoreBound::Lower) std::printf(" lowerbound");
  if (t.bound == ScoreBound::Upper) std::printf(" upperbound");
  if (t.has_wdl) std::printf(" wdl %d %d %d", t.win, t.draw, t.loss);
  std::printf(" nodes %lld nps %lld hashfull %d", t.nodes, per_second(t.nodes, t.elapsed_ms), t.hashfull);
  if (t.tbhits >= 0) std::printf(" tbhits %lld", t.tbhits);
  std::printf(" time %lld", static_cast<long long>(t.elapsed_ms));
  print_uci_line(line);
}

void report_progress(int depth, int seldepth, Millis elapsed_ms, long long nodes, int hashfull) {
  if (!uci_mode) return;
  std::printf("info depth %d seldepth %d nodes %lld nps %lld hashfull %d time %lld\n", depth,
              seldepth > depth ? seldepth : depth, nodes, per_second(nodes, elapsed_ms), hashfull,
              static_cast<long long>(elapsed_ms));
}

void report_current_move(int depth, const Move& move, int number) {
  if (!uci_mode) return;
  char text[8];
  uci_move_text(move, text);
  std::printf("info depth %d currmove %s currmovenumber %d\n", depth, text, number);
}

int uci_move_text(const Move& move, char* text) {
  int n = 0;
  // Squares are numbered 16 to a rank with the file in the low three bits: 52 is file 4, rank
  // digit 4, so e4.
  text[n++] = file_letter(move.from);
  text[n++] = static_cast<char>('0' + rank_digit(move.from));
  text[n++] = file_letter(move.to);
  text[n++] = static_cast<char>('0' + rank_digit(move.to));
  // Only 2 to 5 pick a letter (2 gives m, 5 gives q); 0 and -1 add none. The text is thus at most
  // five characters and the terminator.
  if (move.special > 1 && move.special < 6) text[n++] = " pmbrq"[move.special];
  text[n] = '\0';
  return n;
}

void report_search_end(int depth, int moves_searched) {
  if (!uci_mode) std::printf("Exit move = %d.%d\n", depth, moves_searched);
}

void report_thinking(int depth, int score, Millis elapsed_ms, long long nodes, std::span<const Move> line,
                     int hashfull, bool line_mates) {
  if (uci_mode) {
    report_uci_thinking(depth, score, elapsed_ms, nodes, line, hashfull, line_mates);
    return;
  }
  // 2345 ms shows as 234 in xboard mode and as 2 at the console.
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
  // Equal squares, as in a zeroed Move, mean there is no current move to name.
  if (current.from != current.to)
    std::printf(" %c%d%c%d", file_letter(current.from), rank_digit(current.from), file_letter(current.to),
                rank_digit(current.to));
  std::printf("\n");
}

}  // namespace tarvok
