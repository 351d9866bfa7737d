#include "driver/search_input.h"

#include <array>

#include "control/clock.h"
#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"

namespace tarvok {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view first_word(std::string_view line) {
  std::size_t begin = 0;
  while (begin < line.size() && is_blank(line[begin])) ++begin;
  std::size_t end = begin;
  while (end < line.size() && !is_blank(line[end])) ++end;
  return line.substr(begin, end - begin);
}

constexpr std::array<std::string_view, 8> StoppingCommands{"new",  "force",  "result", "setboard",
                                                           "undo", "remove", "white",  "black"};

}  // namespace

void report_analysis_status() {
  const SearchProgress& p = search_progress;
  report_status(now_ms() - p.start_ms, node_count, p.depth, p.moves_total - p.moves_searched, p.moves_total,
                p.current);
}

LineVerdict xboard_search_input(std::string_view line) {
  const std::string_view word = first_word(line);
  if (word.empty()) return {true, SearchStop::None};
  // quit ends the engine from any state, whatever waits before it.
  if (word == "quit") {
    quit_after_search = true;
    return {false, SearchStop::Abandon};
  }
  if (analysis_mode) {
    if (word == ".") {
      report_analysis_status();
      return {false, SearchStop::None};
    }
    return {true, SearchStop::Abandon};
  }
  if (word == "?") return {false, SearchStop::MoveNow};
  for (const std::string_view stopping : StoppingCommands)
    if (word == stopping) return {true, SearchStop::Abandon};
  return {true, SearchStop::None};
}

}  // namespace tarvok
