/*
 * Decides what a line of input does to the search that is running. Each verdict pairs a flag that
 * keeps the line for later with a request to go on, move now or abandon. While search_pondering is
 * set the ponder rules apply; otherwise that classifier hands the line to the ordinary search
 * rules. Status and hint requests are answered on the spot and not kept.
 */
#include "driver/search_input.h"

#include <array>
#include <charconv>
#include <cstdio>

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

// The number after the first word, when there is one.
bool number_after_word(std::string_view line, long long& value) {
  const std::string_view word = first_word(line);
  // Only blanks can precede the first word, so find lands on that word itself and not on a later
  // repeat.
  std::string_view rest = line.substr(line.find(word) + word.size());
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return error == std::errc{} && end != rest.data();
}

}  // namespace

char ponder_expected[8] = "";

LineVerdict xboard_ponder_input(std::string_view line) {
  if (!search_pondering) return xboard_search_input(line);
  const std::string_view word = first_word(line);
  if (word.empty()) return {true, SearchStop::None};
  // An empty ponder_expected cannot match, because blank lines have already returned.
  if (word == ponder_expected) {
    ponder_hit();
    return {false, SearchStop::None};
  }
  if (word == "hint") {
    std::printf("Hint: %s\n", ponder_expected);
    return {false, SearchStop::None};
  }
  long long value = 0;
  // Clock values arrive in hundredths of a second, so "time 6000" stores 60000 ms. Without a
  // number the line falls through and ends the pondering.
  if ((word == "time" || word == "otim") && number_after_word(line, value)) {
    // xboard sends the clocks before the move; the plan at the hit needs them.
    (word == "time" ? interface_clock.remaining_ms : interface_clock.opponent_ms) = value * 10;
    return {false, SearchStop::None};
  }
  return {true, SearchStop::Abandon};
}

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
    // The line is not kept, so this flag carries the request to quit past the end of the search.
    quit_after_search = true;
    return {false, SearchStop::Abandon};
  }
  // Tested before the move-now command, so in analysis "?" abandons the search like other
  // commands.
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
