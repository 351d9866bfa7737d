#include "driver/commands.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/input.h"
#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "control/style.h"
#include "driver/bench_command.h"
#include "driver/engine_options.h"
#include "driver/new_game_tables.h"
#include "driver/numbers.h"
#include "driver/search_input.h"
#include "driver/strong_play.h"
#include "driver/uci.h"
#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/new_game.h"
#include "position/position.h"
#include "position/zobrist.h"

namespace tarvok {

int perft_command_max_depth = 7;

namespace {
void exit_process() { std::exit(0); }
}  // namespace

void (*quit_action)() = exit_process;

void quit_engine() {
  quit_action();
  std::exit(0);
}

namespace {

// The number after a literal command at the very start of the line ("time %d").
bool read_after_literal(const char* line, const char* literal, int& value) {
  const std::size_t length = std::strlen(literal);
  if (std::strncmp(line, literal, length) != 0) return false;
  const char* p = line + length;
  return scan_int(p, value);
}

// The number after the first word of the line ("%*s %d").
bool read_after_word(const char* line, int& value) {
  const char* p = line;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f' || *p == '\n') ++p;
  while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f' && *p != '\n') ++p;
  return scan_int(p, value);
}

// Remaining clock in centiseconds to milliseconds for this move: about one
// thirty-ninth of it (clock * 14 / 55000 seconds). A negative clock leaves no time.
Millis budget_from_clock(int clock) {
  const Millis budget = static_cast<Millis>(clock) * 14 / 55;
  return budget < 0 ? 0 : budget;
}

// A clock command without its number scales the previous budget again.
Millis rescaled_budget() { return time_budget * 14 / 55000; }

// The depth limit of a timed search: xboard's `sd` stays in force under a clock.
int timed_depth() { return interface_clock.depth_limit > 0 ? interface_clock.depth_limit : 32; }

// xboard's `level` base "MIN" or "MIN:SEC" and increment "SEC" or "SEC.FRACTION", in milliseconds.
bool scan_clock_value(const char*& p, Millis& ms, bool minutes) {
  int whole = 0;
  if (!scan_int(p, whole)) return false;
  ms = static_cast<Millis>(whole) * (minutes ? 60000 : 1000);
  if (minutes && *p == ':') {
    ++p;
    int seconds = 0;
    if (scan_int(p, seconds)) ms += static_cast<Millis>(seconds) * 1000;
  } else if (!minutes && *p == '.') {
    ++p;
    Millis scale = 100;
    for (; *p >= '0' && *p <= '9'; ++p, scale /= 10) ms += (*p - '0') * scale;
  }
  return true;
}

int promotion_choice(char c) {
  switch (c) {
    case '2': case 'm': case 'M': case 'n': case 'N': return Mann;
    case '3': case 'b': case 'B': return Bishop;
    case '4': case 'r': case 'R': return Rook;
    default: return Queen;
  }
}

void console_error(const char* kind, const char* text) {
  if (!xboard_mode) std::printf("Error (%s): %s\n", kind, text);
}

void regenerate(MoveList& list, int side) {
  list.last = -1;
  generate_moves(side, list);
}

// The text after the first word, without the line end.
std::string rest_of_line(const char* line, const char* word) {
  const char* p = std::strstr(line, word);
  std::string rest = p ? p + std::strlen(word) : "";
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
  return rest;
}

// Copies the first blank-delimited word of the line into `word` (which has
// room for a whole line); false when the line holds none.
bool first_word(const char* line, char* word) {
  const char* p = line;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  char* out = word;
  while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) *out++ = *p++;
  *out = '\0';
  return out != word;
}

// The position that xboard's exclude and include commands were given for.
PositionKey exclusions_key = 0;

// exclude MOVE, include MOVE, exclude all, include all: the root moves of the
// analysis. A new position starts with every move in.
void exclude_command(const char* line, bool exclude, const MoveList& list, int side) {
  char what[16] = "";
  if (std::sscanf(line, "%*s %15s", what) != 1) {
    console_error("bad value", exclude ? "exclude needs a move or all" : "include needs a move or all");
    return;
  }
  forget_exclusions_elsewhere(side);
  exclusions_key = position_key(side);
  if (std::strcmp(what, "all") == 0) {
    root_filter = RootFilter{};
    root_filter.only_listed = exclude;
    return;
  }
  for (int i = 0; i <= list.last; ++i) {
    const Move& m = list.moves[i];
    char text[8];
    uci_move_text(m, text);
    if (std::strncmp(text, what, 4) != 0) continue;
    if (m.special > 1 && (std::strlen(what) < 5 || promotion_choice(what[4]) != m.special)) continue;
    exclude ? root_filter.exclude(m) : root_filter.include(m);
    return;
  }
  if (xboard_mode) std::printf("Illegal move: %s\n", what);
  else console_error("illegal move", what);
}

void return_sentinel(int sentinel) {
  chosen_move = no_move;
  chosen_move.from = sentinel;
}

}  // namespace

void forget_exclusions_elsewhere(int side) {
  if (position_key(side) != exclusions_key) root_filter = RootFilter{};
}

bool looks_like_move(const char* word) {
  const std::size_t length = std::strlen(word);
  if (length < 4 || length > 5) return false;
  for (int i = 0; i < 4; i += 2)
    if (word[i] < 'a' || word[i] > 'h' || word[i + 1] < '1' || word[i + 1] > '8') return false;
  return true;
}

void read_command(int side, bool until_drained) {
  MoveList list;
  regenerate(list, side);
  // The line with its line end, as the parsing below expects it, and its
  // first word (kept off the stack: a line may be long).
  static std::array<char, InputLineCapacity + 2> line_store;
  static std::array<char, InputLineCapacity + 1> word_store;
  char* const line = line_store.data();
  char* const word = word_store.data();
  static int ping_number = 0;

  for (;;) {
    if (until_drained && !input_line_waiting()) {
      return_sentinel(SentinelNone);
      return;
    }
    std::printf(xboard_mode ? "\n" : "Tarvok: enter move >\n");
    std::string_view text;
    const InputStatus status = next_input_line(text);
    if (status == InputStatus::End) {
      chosen_move = Move{};
      return;
    }
    if (status == InputStatus::TooLong) {
      console_error("line too long",
                    ("longer than " + std::to_string(InputLineCapacity) + " characters, ignored").c_str());
      continue;
    }
    text.copy(line, text.size());
    line[text.size()] = '\n';
    line[text.size() + 1] = '\0';
    if (line[0] == '\n') continue;
    if (!first_word(line, word)) continue;
    const std::string command = word;
    // A session whose first command is uci speaks UCI from then on.
    if (command_lines_read < INT_MAX) ++command_lines_read;
    if (command == "uci" && command_lines_read == 1) uci_session();

    if (command == "list") {
      std::printf("\n");
      for (int i = 0; i <= list.last; ++i) {
        const Move& m = list.moves[i];
        std::printf("%c%d%c%d ", 'a' + m.from % 16, m.from / 16 + 1, 'a' + m.to % 16, m.to / 16 + 1);
      }
      std::printf("\n");
    } else if (command == "go") {
      return_sentinel(SentinelGo);
      return;
    } else if (command == "self") {
      return_sentinel(SentinelSelf);
      return;
    } else if (command == "back" || command == "undo") {
      return_sentinel(SentinelBack);
      return;
    } else if (command == "black") {
      computer_side = Black;
      play_both = 0;
      force_mode = 0;
    } else if (command == "white") {
      computer_side = White;
      play_both = 0;
      force_mode = 0;
    } else if (command == "new") {
      computer_side = Black;
      play_both = 0;
      force_mode = 0;
      game_over = 0;
      interface_clock.depth_limit = 0;  // a new game drops the depth limit of sd
      build_new_game();
      side_to_move = White;
      mark_game_start(White);
      side = White;
      regenerate(list, White);
    } else if (command == "protover") {
      print_xboard_options();
      std::printf("feature setboard=1 analyze=1 exclude=1\n");
      std::printf("feature memory=1 smp=1\n");
      std::printf("feature egt=\"tarvok\"\n");
      std::printf("feature colors=1 myname=\"Tarvok KM 2.6g\"");
      std::printf(" time=1 pause=0 ping=1 sigint=0 sigterm=0");
      std::printf(" name=1 reuse=0 variants=\"knightmate\" done=1\n");
    } else if (command == "option") {
      std::string value = rest_of_line(line, "option");
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t") + 1);
      // NAME=VALUE, or NAME alone for a button.
      const std::size_t equals = value.find('=');
      const std::string name = value.substr(0, equals);
      const std::string setting = equals == std::string::npos ? "" : value.substr(equals + 1);
      std::string note;
      const std::string error = set_engine_option(name, setting, &note);
      if (error.rfind("no option", 0) == 0) console_error("unknown option", value.c_str());
      else if (!error.empty()) std::printf("Error (bad value): %s\n", error.c_str());
      else if (!note.empty()) std::printf("[Tarvok] %s\n", note.c_str());
    } else if (command == "egtpath") {
      // egtpath TYPE PATH: the tables of the type the egt feature named.
      std::string value = rest_of_line(line, "egtpath");
      value.erase(0, value.find_first_not_of(" \t"));
      const std::size_t blank = value.find_first_of(" \t");
      const std::string type = value.substr(0, blank);
      std::string path = blank == std::string::npos ? "" : value.substr(blank);
      path.erase(0, path.find_first_not_of(" \t"));
      path.erase(path.find_last_not_of(" \t\r") + 1);
      if (type != "tarvok") std::printf("Error (unknown table type): %s\n", type.c_str());
      else set_tablebase_path(path);
    } else if (command == "memory" || command == "cores") {
      // xboard's table size in MB and number of search threads.
      int number = 0;
      if (!read_after_word(line, number)) {
        std::printf("Error (bad value): %s needs a number\n", command.c_str());
      } else {
        const int limit = command == "memory" ? 65536 : 256;
        const std::string error = set_engine_option(command == "memory" ? "Hash" : "Threads",
                                                    std::to_string(number < 1 ? 1 : number > limit ? limit : number));
        if (!error.empty()) std::printf("Error (bad value): %s\n", error.c_str());
      }
    } else if (command == "force") {
      force_mode = 1;
    } else if (command == "quit") {
      quit_engine();
    } else if (command == "easy" || command == "hard") {
      // Thinking on the opponent's time, which the strong style does; the
      // classic style never ponders and says so.
      ponder_enabled = command == "hard";
      if (play_style == Style::Classic)
        std::fputs(command == "easy" ? "easy (ponder off)\n" : "hard (ponder not implemented)\n", stdout);
    } else if (command == "exclude" || command == "include") {
      exclude_command(line, command == "exclude", list, side);
      // An analysis that waits, every move excluded, starts again.
      if (analysis_mode && !until_drained) {
        return_sentinel(SentinelNone);
        return;
      }
    } else if (command == "ping") {
      read_after_word(line, ping_number);
      std::printf("pong %d\n", ping_number);
    } else if (command == "set_depth") {
      read_after_literal(line, "set_depth", max_depth);
      time_budget = DefaultTimeBudget;
      if (max_depth < 1) max_depth = 1;
      if (max_depth > 25) max_depth = 25;
      std::printf("maximum search depth is %d plies\n", max_depth);
    } else if (command == "st") {
      int seconds = 0;
      if (read_after_literal(line, "st", seconds)) {
        time_budget = seconds < 0 ? 0 : static_cast<Millis>(seconds) * 1000;
        interface_clock.move_time_ms = time_budget;
      }
      max_depth = timed_depth();
    } else if (command == "time") {
      int clock = 0;
      if (read_after_literal(line, "time", clock)) {
        interface_clock.remaining_ms = static_cast<Millis>(clock) * 10;
        time_budget = budget_from_clock(clock);
      } else {
        time_budget = rescaled_budget();
      }
      max_depth = timed_depth();
    } else if (command == "level") {
      int moves = 0;
      int base = 0;
      bool have_base = false;
      if (read_after_literal(line, "level", moves)) {
        const char* p = line + std::strlen("level");
        scan_int(p, moves);
        interface_clock.level_moves = moves < 0 ? 0 : moves;
        const char* clock_text = p;
        have_base = scan_int(p, base);
        Millis base_ms = 0;
        if (scan_clock_value(clock_text, base_ms, true)) interface_clock.level_base_ms = base_ms;
        Millis increment_ms = 0;
        if (scan_clock_value(clock_text, increment_ms, false)) interface_clock.increment_ms = increment_ms;
      }
      time_budget = have_base ? budget_from_clock(base) : rescaled_budget();
      max_depth = timed_depth();
    } else if (command == "sd") {
      if (read_after_literal(line, "sd", max_depth)) interface_clock.depth_limit = max_depth > 0 ? max_depth : 1;
      time_budget = DefaultTimeBudget;
    } else if (command == "otim") {
      // Kept for a style that allocates from both clocks; the classic budget ignores it.
      int clock = 0;
      if (read_after_literal(line, "otim", clock)) interface_clock.opponent_ms = static_cast<Millis>(clock) * 10;
    } else if (command == "analyze") {
      analysis_mode = 1;
      return_sentinel(SentinelNone);
      return;
    } else if (command == "exit" && analysis_mode) {
      // Leaving analysis the engine waits for the interface, which says go
      // when the engine is to play.
      analysis_mode = 0;
      force_mode = 1;
      return_sentinel(SentinelNone);
      return;
    } else if (command == "." && analysis_mode) {
      report_analysis_status();
    } else if (command == "result") {
      force_mode = 1;
    } else if (command == "xboard") {
      xboard_mode = 1;
      std::printf("feature done=0\n");
    } else if (command == "setboard") {
      const FenResult result = load_fen(rest_of_line(line, "setboard"));
      if (!result.ok) {
        if (xboard_mode) std::printf("tellusererror Illegal position\n");
        else console_error("illegal position", result.error.c_str());
        continue;
      }
      start_set_up_game();
      side_to_move = result.side_to_move;
      game_over = 0;
      mark_game_start(side_to_move);
      return_sentinel(SentinelPosition);
      return;
    } else if (command == "remove") {
      return_sentinel(SentinelRemove);
      return;
    } else if (command == "bench") {
      run_bench();
    } else if (command == "perft") {
      int depth = 0;
      if (!read_after_word(line, depth) || depth < 1 || depth > perft_command_max_depth) {
        console_error("perft depth must be 1 to 7", word);
        continue;
      }
      print_divide(side, depth);
    } else {
      // A move: the squares from the first four characters, a promotion piece from the fifth.
      const int length = static_cast<int>(std::strlen(word));
      int taken = -1;
      // The interface sends a move as a word of its own: two squares and at
      // most a promotion letter. At the console the characters after the
      // fourth are not read.
      const bool whole_move = length == 4 || (length == 5 && std::strchr("mnbrq", word[4]) != nullptr);
      if (length >= 4 && (!xboard_mode || whole_move)) {
        const int from = (word[0] - 'a') + 16 * (word[1] - '1');
        const int to = (word[2] - 'a') + 16 * (word[3] - '1');
        const int piece = promotion_choice(length >= 5 ? word[4] : '\0');
        for (int i = 0; i <= list.last; ++i) {
          const Move& m = list.moves[i];
          if (m.from != from || m.to != to) continue;
          if (xboard_mode && length == 5 && m.special <= 1) continue;  // a promotion letter on another move
          if (m.special > 1 && taken >= 0 && list.moves[taken].special == piece) continue;
          taken = i;
        }
      }
      if (taken >= 0) {
        chosen_move = list.moves[taken];
        return;
      }
      if (xboard_mode && length >= 4 && looks_like_move(std::string(word, 4).c_str()))
        std::printf("Illegal move: %s\n", word);
      console_error("unknown command", word);
    }
  }
}

}  // namespace tarvok
