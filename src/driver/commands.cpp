#include "driver/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/search_limits.h"
#include "control/settings.h"
#include "control/style.h"
#include "driver/new_game_tables.h"
#include "driver/numbers.h"
#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/new_game.h"
#include "position/position.h"

namespace tarvok {

std::FILE* command_input = stdin;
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

// Remaining clock in centiseconds to whole seconds for this move: about one
// thirty-ninth of it. Computed in 64 bits; a negative clock leaves no time.
int budget_from_clock(int clock) {
  const long long budget = static_cast<long long>(clock) * 14 / 55000;
  return budget < 0 ? 0 : static_cast<int>(budget);
}

// The clock in milliseconds for the strong style's time plan.
int level_moves = 0;

void note_level(const char* line) {
  int moves = 0;
  char base[32] = "";
  double increment = 0;
  if (std::sscanf(line, "level %d %31s %lf", &moves, base, &increment) < 2) return;
  level_moves = moves < 0 ? 0 : moves;
  interface_clock.increment_ms = static_cast<Millis>(increment * 1000);
}

void note_interface_clock(int centiseconds) {
  interface_clock.remaining_ms = static_cast<Millis>(centiseconds) * 10;
  interface_clock.moves_to_go = level_moves > 0 ? level_moves - (GameState.ply / 2) % level_moves : 0;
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

void return_sentinel(int sentinel) {
  chosen_move = no_move;
  chosen_move.from = sentinel;
}

}  // namespace

void read_command(int side) {
  MoveList list;
  regenerate(list, side);
  char line[256];
  char word[256];
  static int ping_number = 0;

  for (;;) {
    std::printf(xboard_mode ? "\n" : "Tarvok: enter move >\n");
    if (std::fgets(line, sizeof line, command_input) == nullptr) {
      chosen_move = Move{};
      return;
    }
    if (line[0] == '\n') continue;
    if (std::sscanf(line, "%255s", word) != 1) continue;
    const std::string command = word;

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
      build_new_game();
          game_start_ply = GameState.ply;
      side_to_move = White;
      regenerate(list, White);
    } else if (command == "protover") {
      std::printf(play_style == Style::Strong ? "feature option=\"Style -combo Classic /// *Strong\"\n"
                                               : "feature option=\"Style -combo *Classic /// Strong\"\n");
      std::printf("feature setboard=1\n");
      std::printf("feature colors=1 myname=\"Tarvok KM 2.6g\"");
      std::printf(" time=1 pause=0 ping=1 sigint=0 sigterm=0");
      std::printf(" name=1 reuse=0 variants=\"knightmate\" done=1\n");
    } else if (command == "option") {
      std::string value = rest_of_line(line, "option");
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t") + 1);
      if (value == "Style=Strong") play_style = Style::Strong;
      else if (value == "Style=Classic") play_style = Style::Classic;
      else console_error("unknown option", value.c_str());
    } else if (command == "force") {
      force_mode = 1;
    } else if (command == "quit") {
      quit_engine();
    } else if (command == "easy") {
      std::printf("easy (ponder off)\n");
    } else if (command == "hard") {
      std::printf("hard (ponder not implemented)\n");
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
      int seconds = time_budget;
      if (read_after_literal(line, "st", seconds)) time_budget = seconds < 0 ? 0 : seconds;
      max_depth = 32;
    } else if (command == "time") {
      int clock = time_budget;
      read_after_literal(line, "time", clock);
      max_depth = 32;
      time_budget = budget_from_clock(clock);
      note_interface_clock(clock);
    } else if (command == "level") {
      int moves = 0;
      int base = time_budget;
      if (read_after_literal(line, "level", moves)) {
        const char* p = line + std::strlen("level");
        scan_int(p, moves);
        scan_int(p, base);
      }
      time_budget = budget_from_clock(base);
      max_depth = 32;
      note_level(line);
    } else if (command == "sd") {
      read_after_literal(line, "sd", max_depth);
      time_budget = DefaultTimeBudget;
    } else if (command == "otim") {
      // The opponent's clock does not change the engine's budget.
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
      side_to_move = result.side_to_move;
      game_over = 0;
      game_start_ply = GameState.ply;
      return_sentinel(SentinelPosition);
      return;
    } else if (command == "remove") {
      return_sentinel(SentinelRemove);
      return;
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
      if (length >= 4) {
        const int from = (word[0] - 'a') + 16 * (word[1] - '1');
        const int to = (word[2] - 'a') + 16 * (word[3] - '1');
        const int piece = promotion_choice(length >= 5 ? word[4] : '\0');
        for (int i = 0; i <= list.last; ++i) {
          const Move& m = list.moves[i];
          if (m.from != from || m.to != to) continue;
          if (m.special > 1 && taken >= 0 && list.moves[taken].special == piece) continue;
          taken = i;
        }
      }
      if (taken >= 0) {
        chosen_move = list.moves[taken];
        return;
      }
      console_error("unknown command", word);
    }
  }
}

}  // namespace tarvok
