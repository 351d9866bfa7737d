#include "driver/uci.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "control/clock.h"
#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "control/style.h"
#include "driver/bench_command.h"
#include "driver/commands.h"
#include "driver/engine_options.h"
#include "driver/game_loop.h"
#include "driver/new_game_tables.h"
#include "driver/perft_command.h"
#include "driver/strong_play.h"
#include "driver/version.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "movegen/line_check.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "search/search.h"

namespace tarvok {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// The words of a command line, one after another.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  // The next word without taking it.
  std::string_view peek() const {
    Words copy = *this;
    return copy.next();
  }

  // The next word, or an empty view at the end of the line.
  std::string_view next() {
    std::size_t begin = 0;
    while (begin < rest_.size() && is_blank(rest_[begin])) ++begin;
    std::size_t end = begin;
    while (end < rest_.size() && !is_blank(rest_[end])) ++end;
    const std::string_view word = rest_.substr(begin, end - begin);
    rest_.remove_prefix(end);
    return word;
  }

 private:
  std::string_view rest_;
};


void info_string(const std::string& text) { std::printf("info string %s\n", text.c_str()); }

// --- the game as the position commands built it ----------------------------

// The base of the current game ("startpos" or the FEN's words joined by one
// blank) and the moves played from it, so that a position command that only
// adds moves plays just those and keeps what the search has learnt.
std::string game_base = "startpos";
std::string game_moves;

// When the engine's last bestmove went out (the opponent's turn began then).
Millis last_bestmove_ms = -1;

void start_game_from_startpos() {
  build_new_game();
  side_to_move = White;
  mark_game_start(White);
  game_over = 0;
  game_base = "startpos";
  game_moves.clear();
}

// The piece a promotion letter names, 0 for none.
int promotion_of(char letter) {
  switch (letter) {
    case 'm': return Mann;
    case 'b': return Bishop;
    case 'r': return Rook;
    case 'q': return Queen;
    default: return 0;
  }
}

// True when `text` has the form of a move in UCI coordinates: two squares and
// perhaps a lower-case promotion letter.
bool looks_like_uci_move(std::string_view text) {
  if (text.size() < 4 || text.size() > 5) return false;
  for (std::size_t i = 0; i < 4; i += 2)
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return false;
  return text.size() == 4 || promotion_of(text[4]) != 0;
}

// The legal move of the side to move that `text` names in UCI coordinates, a
// promotion with its lower-case letter; false when there is none.
bool find_uci_move(std::string_view text, Move& found) {
  if (!looks_like_uci_move(text)) return false;
  const int promotion = text.size() == 5 ? promotion_of(text[4]) : 0;
  const int from = (text[0] - 'a') + 16 * (text[1] - '1');
  const int to = (text[2] - 'a') + 16 * (text[3] - '1');
  MoveList list;
  list.last = -1;
  generate_moves(side_to_move, list);
  for (int i = 0; i <= list.last; ++i) {
    const Move& m = list.moves[i];
    const int promoted = m.special > 1 ? m.special : 0;
    if (m.from == from && m.to == to && promoted == promotion) {
      found = m;
      return true;
    }
  }
  return false;
}

// Plays the move on the game, recorded in the history as the game loop records it.
void play_in_game(const Move& m) {
  const int p = GameState.ply;
  move_history[p] = m;
  StateHistory[p] = GameState;
  make_move(side_to_move, m);
  side_to_move = OpponentOf[side_to_move];
}

// Plays the words of a move list one by one; the first illegal one ends it.
void play_moves(Words& moves) {
  for (std::string_view text = moves.next(); !text.empty(); text = moves.next()) {
    Move m{};
    if (GameState.ply >= MaxGamePly) {
      info_string("the game has reached " + std::to_string(MaxGamePly) +
                  " plies, the longest this engine records: the moves from " + std::string(text) + " on are not played");
      return;
    }
    if (!find_uci_move(text, m)) {
      info_string("illegal move " + std::string(text) + ": the moves before it are played, the rest is ignored");
      return;
    }
    play_in_game(m);
    if (!game_moves.empty()) game_moves += ' ';
    game_moves += text;
  }
}

// position startpos|fen FEN [moves M1 M2 ...]
void position_command(Words& words) {
  const std::string_view kind = words.next();
  std::string base;
  std::string_view word;
  if (kind == "startpos") {
    base = "startpos";
    word = words.next();
  } else if (kind == "fen") {
    for (word = words.next(); !word.empty() && word != "moves"; word = words.next()) {
      if (!base.empty()) base += ' ';
      base += word;
    }
    if (base.empty()) {
      info_string("error: position fen needs a FEN; the position is unchanged");
      return;
    }
  } else {
    info_string("error: position needs startpos or fen; the position is unchanged");
    return;
  }
  if (!word.empty() && word != "moves") {
    info_string("error: position: \"" + std::string(word) + "\" where moves belongs; the position is unchanged");
    return;
  }

  // The same game with moves added: play only the new ones.
  std::string listed;
  for (std::string_view m = words.next(); !m.empty(); m = words.next()) {
    if (!listed.empty()) listed += ' ';
    listed += m;
  }
  if (base == game_base && listed.compare(0, game_moves.size(), game_moves) == 0 &&
      (listed.size() == game_moves.size() || game_moves.empty() || listed[game_moves.size()] == ' ')) {
    Words added(std::string_view(listed).substr(game_moves.size()));
    play_moves(added);
    return;
  }

  if (base == "startpos") {
    start_game_from_startpos();
  } else {
    // A rejected FEN leaves the position as it was; an accepted one starts a
    // game from a new game's phase and tables, as setboard does.
    const FenResult loaded = load_fen(base);
    if (!loaded.ok) {
      info_string("error: illegal FEN (" + loaded.error + "); the position is unchanged");
      return;
    }
    start_set_up_game();
    side_to_move = loaded.side_to_move;
    mark_game_start(side_to_move);
    game_over = 0;
    game_base = base;
    game_moves.clear();
  }
  Words moves(listed);
  play_moves(moves);
}

// --- go ----------------------------------------------------------------------

// How many moves of the line are legal in turn from the game's position.
int legal_moves_in_line(std::span<const Move> line) { return play_through(side_to_move, line).legal; }

// The longest clock or time a go may give: larger values are read as this
// (some 35,000 years), which keeps every sum and product of clock values far
// inside the range of Millis.
constexpr Millis MaxClockMs = 1LL << 50;

struct GoLimits {
  Millis time[3] = {-1, -1, -1};  // by colour: wtime, btime
  Millis increment[3] = {0, 0, 0};
  int moves_to_go = 0;
  Millis move_time = -1;
  int depth = 0;
  long long nodes = 0;
  int mate = 0;
  bool infinite = false;
  bool ponder = false;
  RootFilter search_moves;
};

// The words of go that take a number: the range it is read into (a value
// outside it is read as the nearest end, and an info string says so) and
// where it goes. A clock below 0 has run out and reads as 0 without a word.
struct NumberWord {
  std::string_view name;
  long long low;
  long long high;
  void (*store)(GoLimits& limits, long long value);
};

constexpr long long Unbounded = std::numeric_limits<long long>::max();
constexpr long long NoLow = std::numeric_limits<long long>::min();

constexpr std::array<NumberWord, 9> NumberWords{{
    {"wtime", NoLow, MaxClockMs, [](GoLimits& l, long long v) { l.time[White] = std::max(v, 0LL); }},
    {"btime", NoLow, MaxClockMs, [](GoLimits& l, long long v) { l.time[Black] = std::max(v, 0LL); }},
    {"winc", NoLow, MaxClockMs, [](GoLimits& l, long long v) { l.increment[White] = std::max(v, 0LL); }},
    {"binc", NoLow, MaxClockMs, [](GoLimits& l, long long v) { l.increment[Black] = std::max(v, 0LL); }},
    {"movestogo", 1, 1000, [](GoLimits& l, long long v) { l.moves_to_go = static_cast<int>(v); }},
    {"movetime", 0, MaxClockMs, [](GoLimits& l, long long v) { l.move_time = v; }},
    {"depth", 1, 31, [](GoLimits& l, long long v) { l.depth = static_cast<int>(v); }},
    {"nodes", 1, Unbounded, [](GoLimits& l, long long v) { l.nodes = v; }},
    {"mate", 1, 1000, [](GoLimits& l, long long v) { l.mate = static_cast<int>(v); }},
}};

// The words of go that take nothing after them.
struct FlagWord {
  std::string_view name;
  void (*store)(GoLimits& limits);
};

constexpr std::array<FlagWord, 2> FlagWords{{
    {"infinite", [](GoLimits& l) { l.infinite = true; }},
    {"ponder", [](GoLimits& l) { l.ponder = true; }},
}};

const NumberWord* number_word(std::string_view word) {
  for (const NumberWord& w : NumberWords)
    if (w.name == word) return &w;
  return nullptr;
}

const FlagWord* flag_word(std::string_view word) {
  for (const FlagWord& w : FlagWords)
    if (w.name == word) return &w;
  return nullptr;
}

bool is_go_word(std::string_view word) {
  return number_word(word) || flag_word(word) || word == "searchmoves";
}

// An integer with an optional sign; one beyond the range of long long reads
// as its nearest end. False when the text is no integer at all.
bool read_integer(std::string_view text, long long& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  const unsigned long long limit = negative ? 1ULL << 63 : static_cast<unsigned long long>(Unbounded);
  if (error != std::errc{} || magnitude > limit) magnitude = limit;
  value = negative ? (magnitude == 1ULL << 63 ? NoLow : -static_cast<long long>(magnitude))
                   : static_cast<long long>(magnitude);
  return end != nullptr;
}

// The word after a number word: a number, clamped into its range. A word that
// is no number is passed over (unless it is the next word of go) with an info
// string, and the setting keeps its default.
void read_number_word(const NumberWord& entry, Words& words, GoLimits& limits) {
  const std::string_view text = words.peek();
  long long value = 0;
  if (!read_integer(text, value)) {
    if (!text.empty() && !is_go_word(text)) words.next();
    info_string("go " + std::string(entry.name) + " needs a number" +
                (text.empty() ? std::string() : ", not " + std::string(text)) + ": ignored");
    return;
  }
  words.next();
  const long long clamped = std::clamp(value, entry.low, entry.high);
  if (clamped != value)
    info_string("go " + std::string(entry.name) + " " + std::string(text) + " is out of range: read as " +
                std::to_string(clamped));
  entry.store(limits, clamped);
}

// searchmoves M1 M2 ...: the list ends at the first word that is not a move.
void read_search_moves(Words& words, GoLimits& limits) {
  limits.search_moves.only_listed = true;
  for (std::string_view text = words.peek(); looks_like_uci_move(text); text = words.peek()) {
    words.next();
    Move m{};
    if (find_uci_move(text, m)) limits.search_moves.list(m);
    else info_string("go searchmoves: " + std::string(text) + " is not legal here and is left out");
  }
}

// Reads the words of go into `limits`. Nothing stops a go from searching: what
// cannot be read is ignored and what is out of range is clamped, each with an
// info string.
void read_go(Words& words, GoLimits& limits) {
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    if (const NumberWord* entry = number_word(word)) {
      read_number_word(*entry, words, limits);
    } else if (const FlagWord* flag = flag_word(word)) {
      flag->store(limits);
    } else if (word == "searchmoves") {
      read_search_moves(words, limits);
    } else {
      info_string("go: unknown word " + std::string(word) + ", ignored");
    }
  }
}

// The interface's clock and the classic budget from go's limits, for the side
// to move, with the Move Overhead kept back from the clock and the time per move.
void set_clock(GoLimits limits) {
  const int us = side_to_move;
  if (limits.time[us] >= 0) limits.time[us] = std::max<Millis>(limits.time[us] - move_overhead_ms, 0);
  if (limits.move_time >= 0) limits.move_time = std::max<Millis>(limits.move_time - move_overhead_ms, 0);
  const int them = OpponentOf[us];
  interface_clock = InterfaceClock{};
  interface_clock.remaining_ms = limits.time[us];
  interface_clock.opponent_ms = limits.time[them];
  interface_clock.increment_ms = limits.increment[us];
  interface_clock.moves_to_go = limits.moves_to_go;
  // A fixed time per move is the interface's limit for the whole turn: the
  // search keeps the clock's safety margin of it free for the bestmove line.
  const Millis move_time = limits.move_time;
  if (move_time > 2 * ClockSafetyMs) interface_clock.move_time_ms = move_time - ClockSafetyMs;
  else if (move_time >= 0) interface_clock.move_time_ms = move_time / 2;
  interface_clock.depth_limit = limits.depth;
  interface_clock.node_limit = limits.nodes;
  interface_clock.mate_limit = limits.mate;
  interface_clock.infinite = limits.infinite;
  root_filter = limits.search_moves;
  // The classic rules as xboard's time and st give them: about a thirty-ninth
  // of the remaining clock (counted in centiseconds, as xboard sends it), or
  // the fixed time per move; without either the depth is the only limit.
  if (limits.infinite) time_budget = DefaultTimeBudget;
  else if (limits.move_time >= 0) time_budget = limits.move_time;
  else if (limits.time[us] >= 0) time_budget = limits.time[us] / 10 * 14 / 55;
  else time_budget = DefaultTimeBudget;
  max_depth = limits.depth > 0 ? limits.depth : 31;
}

void write_bestmove(int status) {
  char text[8];
  if (status == 0) {
    uci_move_text(chosen_move, text);
    std::printf("bestmove %s", text);
    // The strong style names the reply it expects, when that is legal after the move.
    const StrongSummary& last = last_strong_search;
    const Move line[2] = {chosen_move, last.ponder};
    if (play_style == Style::Strong && last.has_ponder && legal_moves_in_line(line) == 2) {
      uci_move_text(last.ponder, text);
      std::printf(" ponder %s", text);
    }
    std::printf("\n");
  } else {
    std::printf("bestmove (none)\n");
  }
  last_bestmove_ms = now_ms();
}

bool answer_waits = false;  // a search is over and its bestmove waits for the interface
bool stop_heard = false;    // stop or quit has come since the last go

// The bestmove of a pondering search waits for ponderhit (the clock would
// then start) or stop, that of an endless search for stop, also when the
// search has ended by itself or had nothing to search. quit gives the
// bestmove and then ends the engine, as it does during the search; so does
// the end of input, except after go infinite, which it ends without one.
// Every other line waits, as it does during the search, and takes effect
// after the bestmove.
void wait_before_bestmove(const GoLimits& limits) {
  bool ended = false;
  answer_waits = true;
  while (search_pondering && !stop_heard && !ended) wait_for_stop_line(ended);
  search_pondering = false;
  while (limits.infinite && !stop_heard && !ended) wait_for_stop_line(ended);
  answer_waits = false;
  if (ended && limits.infinite && !stop_heard) quit_engine();
}

void go_command(Words& words) {
  if (words.peek() == "perft") {
    words.next();
    long long depth = 0;
    if (!read_integer(words.next(), depth) || depth < 1 || depth > MaxPerftCommandDepth) {
      info_string("error: go perft takes a depth from 1 to " + std::to_string(MaxPerftCommandDepth));
      return;
    }
    perft_command(static_cast<int>(depth));
    return;
  }
  stop_heard = false;
  GoLimits limits;
  read_go(words, limits);
  MoveList moves;
  moves.last = -1;
  generate_moves(side_to_move, moves);
  if (moves.last < 0) {
    // Nothing to search: mated, or stalemated.
    const bool mated = square_attacked(side_to_move, PieceList[side_to_move][0]) != 0;
    std::printf("info depth 0 score %s\n", mated ? "mate 0" : "cp 0");
    search_pondering = limits.ponder;
    wait_before_bestmove(limits);
    write_bestmove(1);
    if (quit_after_search) quit_engine();
    return;
  }
  set_clock(limits);
  node_count = 0;
  tt_hits = 0;
  tt_adds = 0;
  turn_start = now_ms();
  // The last played turn was the opponent's: from the last bestmove to this go.
  const Millis took = last_bestmove_ms >= 0 ? turn_start - last_bestmove_ms : 0;
  turn_ms = took > 0 ? took : 1;
  turn_seconds = took >= 1000 ? static_cast<int>(took / 1000) : 1;
  // Nobody can stop an endless search once the input has ended; nor a search
  // without a clock, a time or a depth, which runs until stop.
  const bool unlimited =
      limits.infinite || (limits.time[side_to_move] < 0 && limits.move_time < 0 && limits.depth == 0 && limits.nodes == 0);
  end_of_input_stop = unlimited || limits.ponder ? SearchStop::MoveNow : SearchStop::None;
  if (game_phase < 3) prepare_search();
  search_go = 1;
  // A pondering search has no clock until ponderhit; stop ends it as a miss.
  search_pondering = limits.ponder;
  const int status = search_under_clock();
  end_of_input_stop = SearchStop::None;
  if (stop_request != SearchStop::MoveNow) wait_before_bestmove(limits);
  search_pondering = false;
  write_bestmove(status);
  if (quit_after_search) quit_engine();
}

// --- options -------------------------------------------------------------------

void answer_uci() {
  std::printf("id name %.*s\n", static_cast<int>(EngineName.size()), EngineName.data());
  std::printf("id author Corwent\n");
  print_uci_options();
  std::printf("uciok\n");
}

// setoption name NAME value VALUE (the name and the value may hold blanks).
void setoption_command(Words& words) {
  if (words.next() != "name") {
    info_string("error: setoption needs name; nothing changed");
    return;
  }
  std::string name, value;
  bool in_value = false;
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    if (!in_value && word == "value") {
      in_value = true;
      continue;
    }
    std::string& part = in_value ? value : name;
    if (!part.empty()) part += ' ';
    part += word;
  }
  std::string note;
  const std::string error = set_engine_option(name, value, &note);
  if (!error.empty()) {
    info_string("error: " + error + "; nothing changed");
    return;
  }
  if (!note.empty()) info_string(note);
  if (play_style != Style::Classic) return;
  // The classic style plays as it always has: say what it leaves to the strong style.
  const EngineOption* option = find_engine_option(name);
  if (option->name == "Style") {
    const std::vector<std::string> unused = changed_options_the_classic_style_ignores();
    std::string names;
    for (const std::string& unused_name : unused) names += (names.empty() ? "" : ", ") + unused_name;
    if (!names.empty())
      info_string("the classic style does not use " + names +
                  (unused.size() == 1 ? ": the value waits for Style strong" : ": the values wait for Style strong"));
  } else if (!option->classic_ignores.empty()) {
    info_string("the classic style does not use " + option->name + " (" + option->classic_ignores + ")" +
                (option->type == OptionType::Button ? "" : ": the value waits for Style strong"));
  }
}

void uci_command(std::string_view line) {
  Words words(line);
  const std::string_view command = words.next();
  if (command.empty()) return;
  if (command == "isready") {
    std::printf("readyok\n");
  } else if (command == "position") {
    position_command(words);
  } else if (command == "go") {
    go_command(words);
  } else if (command == "ucinewgame") {
    start_game_from_startpos();
    last_bestmove_ms = -1;
  } else if (command == "setoption") {
    setoption_command(words);
  } else if (command == "uci") {
    answer_uci();
  } else if (command == "bench") {
    run_bench();
  } else if (command == "quit") {
    quit_engine();
  } else if (command == "stop" || command == "ponderhit" || command == "debug" || command == "register") {
    // Nothing runs to stop or to ponder on, and there is no debug output.
  } else if (uci_extension_command && uci_extension_command(line)) {
    // A front end's own command, answered by it.
  } else {
    info_string("error: unknown command " + std::string(command));
  }
}

}  // namespace

bool (*uci_extension_command)(std::string_view line) = nullptr;

LineVerdict uci_search_input(std::string_view line) {
  Words words(line);
  const std::string_view command = words.next();
  if (command == "isready") {
    std::printf("readyok\n");
    return {false, SearchStop::None};
  }
  if (command == "stop") {
    stop_heard = true;
    return {false, SearchStop::MoveNow};
  }
  // quit ends the search with its move, and then the engine, whatever waits
  // before it.
  if (command == "quit") {
    stop_heard = true;
    quit_after_search = true;
    return {false, SearchStop::MoveNow};
  }
  // A search that is over answers at ponderhit; a running one goes on.
  if (command == "ponderhit") {
    ponder_hit();
    return {false, answer_waits ? SearchStop::MoveNow : SearchStop::None};
  }
  return {true, SearchStop::None};
}

void uci_session() {
  // UCI interfaces and testers want the engine at its best: the strong style,
  // unless the command line chose a style.
  if (!style_from_command_line) play_style = Style::Strong;
  uci_mode = 1;
  xboard_mode = 0;
  analysis_mode = 0;
  show_board = 0;
  show_stats = 1;
  game_over = 0;
  classify_search_input = uci_search_input;
  game_base = "startpos";
  game_moves.clear();
  last_bestmove_ms = -1;
  answer_uci();
  for (;;) {
    std::string_view text;
    const InputStatus status = next_input_line(text);
    if (status == InputStatus::End) quit_engine();
    if (status == InputStatus::TooLong) {
      info_string("error: a line longer than " + std::to_string(InputLineCapacity) + " characters, ignored");
      continue;
    }
    // The reader's view lasts only until its next line: a search reads on.
    const std::string line(text);
    uci_command(line);
  }
}

}  // namespace tarvok
