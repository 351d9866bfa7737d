#include "driver/game_loop.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "control/clock.h"
#include "control/report.h"
#include "control/input.h"
#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "control/style.h"
#include "driver/board_display.h"
#include "driver/commands.h"
#include "driver/engine_options.h"
#include "driver/game_end.h"
#include "driver/new_game_tables.h"
#include "driver/numbers.h"
#include "driver/search_input.h"
#include "driver/strong_play.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/new_game.h"
#include "position/position.h"
#include "position/random.h"
#include "search/root_search.h"
#include "strong/network.h"

namespace tarvok {

void (*move_observer)(int side, const Move& move) = nullptr;
void (*before_search)() = nullptr;

void on_interrupt(int) { std::signal(SIGINT, on_interrupt); }

namespace {

// The style option spelt out: --style=strong and --style=classic. Other
// arguments that begin with two dashes pass unnoticed, as every unknown letter does.
void read_long_option(const char* arg) {
  const std::string text = arg;
  if (text.rfind("--eval", 0) == 0) {
    if (text == "--eval=network" && strong::network_valid()) strong_engine().options.use_network = true;
    else if (text == "--eval=hand") strong_engine().options.use_network = false;
    else std::printf("Error (unknown option): %s (the strong evaluation is --eval=network or --eval=hand)\n", arg);
    return;
  }
  if (text.rfind("--style", 0) != 0) return;
  if (text == "--style=strong" || text == "--style=classic") {
    play_style = text == "--style=strong" ? Style::Strong : Style::Classic;
    style_from_command_line = true;
  } else std::printf("Error (unknown option): %s (the style is --style=classic or --style=strong)\n", arg);
}

}  // namespace

void read_options(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') break;
    switch (arg[1]) {
      case 'S':
        show_board = 1;
        show_stats = 1;
        break;
      case 's': show_board = 1; break;
      case 'd':
        draw_claim_enabled = 0;
        std::printf("[Tarvok] draw claim off \n");
        break;
      case 'r':
        resign_enabled = 0;
        std::printf("[Tarvok] resign off\n");
        break;
      case 't': time_budget = static_cast<Millis>(parse_int_or_zero(arg + 2)) * 1000; break;
      case 'p':
        if (arg[2] == 'W') computer_side = White;
        else if (arg[2] == 'C') play_both = 1;
        else if (arg[2] == 'S') force_mode = 1;
        break;
      case 'x': std::signal(SIGINT, SIG_IGN); break;
      case '-': read_long_option(arg); break;
      default: break;
    }
  }
}

void start_up(int argc, char** argv) {
  // Input goes through the engine's own line reader, straight from the descriptor.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  classify_search_input = xboard_search_input;
  time_budget = DefaultTimeBudget;
  max_depth = 4;
  computer_side = Black;
  side_to_move = White;
  std::signal(SIGINT, on_interrupt);
  std::printf("Tarvok KM 2.6g by Corwent\n");
  std::printf("Winboard & Knightmate variant support\n");
  std::printf("[Dalmire 28-05-08]\n");
  std::printf("\n");
  show_board = 1;
  show_stats = 1;
  play_style = Style::Classic;
  style_from_command_line = false;
  read_options(argc, argv);
  build_new_game();
  side_to_move = White;
  mark_game_start(White);
}

void reset_engine(unsigned int seed) {
  reset_settings();
  reset_engine_options();
  set_fixed_seed(seed);
  GameState = GameStateBlock{};
  PieceSquare = PieceSquareTable{};
  build_new_game();
}

bool take_back() {
  const int p = GameState.ply;
  if (p <= game_start_ply || p > HistorySize - 1) return false;
  unmake_move(OpponentOf[side_to_move], move_history[p - 1]);
  GameState = StateHistory[p - 1];
  // A game that has been taken back is no longer over.
  game_over = 0;
  force_mode = 1;
  side_to_move = OpponentOf[side_to_move];
  print_board();
  return true;
}

namespace {

void write_move_line(const Move& m) {
  std::printf("\nmove ");
  std::printf("%c%d%c%d", 'a' + m.from % 16, m.from / 16 + 1, 'a' + m.to % 16, m.to / 16 + 1);
  // The interface knows the Mann by M.
  if (m.special > 1) std::printf("%c", " PMBRQK"[m.special]);
  std::printf("\n");
}

void refuse_take_back() {
  if (!xboard_mode) std::printf("Error (no move to take back): the game has no earlier move\n");
}

// No rule of the game ends it here, so no result is claimed: the engine stops
// playing and says why (to an xboard interface as an error for the user).
void end_game_at_history_limit() {
  std::printf("%s: the game has reached %d plies, the longest this engine records\n",
              xboard_mode ? "tellusererror Game too long" : "Game ends", MaxGamePly);
  game_over = 1;
  force_mode = 1;
}

void handle_sentinel(int sentinel) {
  switch (sentinel) {
    case SentinelGo:
      force_mode = 0;
      computer_side = side_to_move;
      break;
    case SentinelSelf:
      force_mode = 1;
      computer_side = OpponentOf[side_to_move];
      break;
    case SentinelBack:
      if (!take_back()) refuse_take_back();
      break;
    case SentinelRemove: {
      // A move pair: the same side is to move afterwards and keeps its role.
      if (GameState.ply - game_start_ply < 2) {
        refuse_take_back();
        break;
      }
      const int force_before = force_mode;
      take_back();
      take_back();
      force_mode = force_before;
      game_over = 0;
      break;
    }
    case SentinelPosition:
      print_board();
      break;
    default: break;
  }
}

// xboard's moves to the next time control, from `level` and the moves this
// side has played in the current game.
void update_moves_to_go() {
  const int period = interface_clock.level_moves;
  const int played = (GameState.ply - game_start_ply) / 2;
  interface_clock.moves_to_go = period > 0 ? period - played % period : 0;
}

}  // namespace

namespace {

// The reply the engine expects to its last move, from the search that chose
// it, while it has not been answered yet.
bool reply_expected = false;
Move expected_reply{};

// Whether the engine may think on the opponent's time now: xboard, the strong
// style with pondering on, a game in progress, the reply known and legal (a
// promotion is not pondered on), and no line waiting that a search has seen.
bool pondering_possible(Move& reply) {
  if (!reply_expected || !xboard_mode || !ponder_enabled || play_style != Style::Strong) return false;
  if (force_mode || analysis_mode || play_both || game_over || side_to_move == computer_side) return false;
  // A line that an earlier search kept would not reach the pondering search.
  if (GameState.ply + 2 >= MaxGamePly || !input_pollable() || kept_line_waiting()) return false;
  if (expected_reply.special > 1) return false;  // promotions are named in more than one way
  MoveList list;
  list.last = -1;
  generate_moves(side_to_move, list);
  for (int i = 0; i <= list.last; ++i) {
    if (!same_squares(list.moves[i], expected_reply)) continue;
    reply = list.moves[i];
    return true;
  }
  return false;
}

// Takes back the expected reply that pondering played on the board.
void take_back_reply(const Move& reply) {
  side_to_move = OpponentOf[side_to_move];
  unmake_move(side_to_move, reply);
  GameState = StateHistory[GameState.ply - 1];
}

// The game would end after the reply: the engine has no move, or a draw is claimed.
bool game_ends_now() {
  MoveList list;
  list.last = -1;
  generate_moves(side_to_move, list);
  if (list.last < 0) return true;
  if (!draw_claim_enabled) return false;
  return GameState.ply - GameState.last_irreversible >= 100 || claimable_repetitions(side_to_move) > 2;
}

}  // namespace

int search_under_clock() {
  if (before_search) before_search();
  begin_search_limits(turn_start);
  poll_input_during_search = true;
  const int result = play_style == Style::Strong ? strong_root_search(side_to_move) : root_search(side_to_move);
  poll_input_during_search = false;
  return result;
}

namespace {

bool side_has_moves(int side) {
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  return list.last >= 0;
}

// A position in which the game has ended gets one thinking line, its score
// and what ended it, and nothing is claimed: the analysis waits for the
// user's next command. The line has depth 0, as nothing is searched: xboard
// then also clears the placeholder row ("0 #") it opens its analysis window
// with, which a line of depth 1 without nodes leaves standing. A status
// request then tells of no search.
bool show_finished_position() {
  bool mated = false;
  const char* ended = game_end_here(side_to_move, mated);
  if (!ended) return false;
  const int mate_score = play_style == Style::Strong ? MateShown : ClassicMate;
  std::printf("0 %d 0 0 {%s}\n", mated ? -mate_score : 0, ended);
  search_progress = SearchProgress{now_ms(), 0, 0, 0, Move{}};
  return true;
}

// Every root move excluded: nothing is searched and no move is shown, only a
// line of depth 0 that says so, until a command lets a move in again.
bool show_all_excluded() {
  if (!root_filter.active()) return false;
  MoveList list;
  list.last = -1;
  generate_moves(side_to_move, list);
  for (int i = 0; i <= list.last; ++i)
    if (root_filter.allows(list.moves[i])) return false;
  std::printf("0 0 0 0 {every move excluded}\n");
  search_progress = SearchProgress{now_ms(), 0, 0, 0, Move{}};
  return true;
}

// Analysis: an endless search of the position that plays nothing; a command
// that arrives stops it and takes effect, and the next turn starts it again.
void analysis_turn() {
  bool stopped = false;
  forget_exclusions_elsewhere(side_to_move);
  if (show_finished_position() || show_all_excluded()) {
    read_command(side_to_move, false);
    return;
  }
  if (side_has_moves(side_to_move)) {
    if (play_style == Style::Classic && game_phase < 3) prepare_search();
    const Millis saved_budget = time_budget;
    const int saved_depth = max_depth;
    const bool saved_infinite = interface_clock.infinite;
    time_budget = DefaultTimeBudget;
    max_depth = 31;
    interface_clock.infinite = true;
    search_go = 1;
    const Move saved_move = chosen_move;
    // Nobody can stop an endless search once the input has ended: the end
    // of input ends it, and the reader then ends the engine.
    end_of_input_stop = SearchStop::Abandon;
    search_under_clock();
    end_of_input_stop = SearchStop::None;
    if (quit_after_search) quit_engine();
    chosen_move = saved_move;
    stopped = stop_request == SearchStop::Abandon;
    time_budget = saved_budget;
    max_depth = saved_depth;
    interface_clock.infinite = saved_infinite;
  }
  read_command(side_to_move, stopped);
}

}  // namespace

namespace {

// The opponent is to move and the engine expects a reply: it plays that reply
// on its board and searches the position after it without a clock. When the
// expected move arrives the clock starts and the search goes on to the
// engine's move (left in chosen_move and announced; true). Any other input,
// or none at all, ends the pondering: the reply is taken back and false
// returned, the input then takes effect as usual.
bool ponder_turn() {
  Move reply{};
  const bool possible = pondering_possible(reply);
  reply_expected = false;
  if (!possible) return false;
  const int p = GameState.ply;
  move_history[p] = reply;
  StateHistory[p] = GameState;
  make_move(side_to_move, reply);
  side_to_move = OpponentOf[side_to_move];
  if (game_ends_now()) {
    take_back_reply(reply);
    return false;
  }
  uci_move_text(reply, ponder_expected);
  const auto saved_classifier = classify_search_input;
  classify_search_input = xboard_ponder_input;
  end_of_input_stop = SearchStop::Abandon;
  search_pondering = true;
  node_count = 0;
  tt_hits = 0;
  tt_adds = 0;
  turn_start = now_ms();
  update_moves_to_go();
  search_go = 1;
  int status = search_under_clock();
  // A search that ended by itself waits for the reply (or other input).
  while (search_pondering && stop_request == SearchStop::None) {
    const SearchStop asked = poll_input();
    if (asked != SearchStop::None) stop_request = asked;
    else usleep(2000);
  }
  const bool hit = !search_pondering;
  search_pondering = false;
  end_of_input_stop = SearchStop::None;
  classify_search_input = saved_classifier;
  if (!hit || stop_request == SearchStop::Abandon || status != 0) {
    take_back_reply(reply);
    return false;
  }
  // The expected reply was played: it is the opponent's move of the game.
  if (move_observer) move_observer(OpponentOf[side_to_move], reply);
  turn_start = ponder_hit_ms;
  write_move_line(chosen_move);
  return true;
}

}  // namespace

void play_turn() {
  node_count = 0;
  tt_hits = 0;
  tt_adds = 0;
  turn_start = now_ms();
  if (play_both) computer_side = side_to_move;
  if (force_mode) computer_side = OpponentOf[side_to_move];

  // A move read after input stopped the engine's search is the interface's.
  bool read_after_stop = false;
  if (analysis_mode) {
    analysis_turn();
    read_after_stop = true;
  } else if (side_to_move == computer_side) {
    print_board();
    if (play_style == Style::Classic && game_phase < 3) prepare_search();
    search_go = 1;
    update_moves_to_go();
    root_filter = RootFilter{};  // exclusions are for analysis
    const int status = search_under_clock();
    if (quit_after_search) quit_engine();  // without a move
    if (status != 0) {
      if (stop_request == SearchStop::Abandon) {
        // Input stopped the search for a command: it takes effect now.
        read_command(side_to_move, true);
        read_after_stop = true;
      } else {
        // No move to play (the game is over): the engine stops playing and
        // the next turn waits for input instead of searching again. A set-up
        // position can be over before any move: it is announced as after one.
        if (!game_over) check_game_end(OpponentOf[side_to_move]);
        force_mode = 1;
        return;
      }
    } else {
      write_move_line(chosen_move);
    }
  } else if (!ponder_turn()) {
    read_command(side_to_move);
  }
  // The engine's move is in chosen_move: it may ponder on the reply it expects.
  if (side_to_move == computer_side && !read_after_stop && chosen_move.from >= 0 && !analysis_mode) {
    reply_expected = play_style == Style::Strong && last_strong_search.has_ponder;
    expected_reply = last_strong_search.ponder;
  }

  if (chosen_move.type == 0 && chosen_move.from == 0 && chosen_move.to == 0) quit_engine();  // end of input
  if (chosen_move.from < 0) {
    handle_sentinel(chosen_move.from);
    return;
  }
  if (GameState.ply >= MaxGamePly) {
    end_game_at_history_limit();
    return;
  }

  const Millis took = now_ms() - turn_start;
  turn_ms = took > 0 ? took : 1;
  turn_seconds = static_cast<int>(took / 1000);
  if (turn_seconds == 0) turn_seconds = 1;
  if (show_stats && side_to_move == computer_side && !read_after_stop) {
    std::printf("Nodes = %d Hits = %d Adds = %d\n", node_count, tt_hits, tt_adds);
    // A turn shorter than a second counts as one second.
    const Millis per = took > 1000 ? took : 1000;
    std::printf("Nodes per second = %d\n",
                static_cast<int>((static_cast<long long>(node_count) + tt_hits) * 1000 / per));
  }
  if (move_observer) move_observer(side_to_move, chosen_move);
  const int p = GameState.ply;
  move_history[p] = chosen_move;
  StateHistory[p] = GameState;
  make_move(side_to_move, chosen_move);
  if (show_board) print_board();
  // Analysis claims nothing: its next turn shows how the game stands.
  if (!analysis_mode) check_game_end(side_to_move);
  if (GameState.ply >= MaxGamePly && !game_over) end_game_at_history_limit();
  side_to_move = side_to_move == White ? Black : White;
}

void game_loop() {
  for (;;) play_turn();
}

}  // namespace tarvok
