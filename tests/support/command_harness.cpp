#include "support/command_harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "control/input.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "driver/commands.h"
#include "driver/game_end.h"
#include "driver/game_loop.h"
#include "eval/evaluate.h"
#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/consistency.h"
#include "position/position.h"
#include "position/random.h"

namespace tarvok::harness {

namespace {

// Thrown by the quit action: quit and end of input unwind back to the harness
// instead of ending the process.
struct SessionQuit {};

[[noreturn]] void throw_quit() { throw SessionQuit{}; }

// The checks of the running session (the observer is a plain function pointer).
std::string* current_failure = nullptr;
// The bounds every search of the running session keeps.
SessionLimits current_limits;
int* current_moves = nullptr;
// Before an engine turn: the position the search must leave as it found it.
bool expect_unchanged = false;
PositionSnapshot position_before_search;

// The positional sums are the one part of the position a search may change.
PositionSnapshot without_positional(PositionSnapshot snapshot) {
  snapshot.state.positional = {0, 0, 0};
  return snapshot;
}

std::string square_text(int square) {
  if (square < 0 || square >= BoardSize || !on_board(square)) {
    std::string text = "square ";
    text += std::to_string(square);
    return text;
  }
  return {static_cast<char>('a' + file_of(square)), static_cast<char>('1' + rank_of(square))};
}

std::string describe(const Move& m) {
  return square_text(m.from) + square_text(m.to) + " (type " + std::to_string(m.type) + ", special " +
         std::to_string(m.special) + ")";
}

bool same_move(const Move& a, const Move& b) {
  return a.type == b.type && a.slot == b.slot && a.from == b.from && a.to == b.to &&
         a.captured_type == b.captured_type && a.captured_slot == b.captured_slot && a.special == b.special;
}

// Before every search, also those of a UCI session, which never return to
// the harness's loop: its depth and time are bounded, an endless search
// becomes a deep one, and the turn's length and the clock are fixed as the
// loop fixes them, so that a replay equals the run that found it.
void bound_search() {
  if (max_depth > current_limits.depth_cap) max_depth = current_limits.depth_cap;
  if (interface_clock.depth_limit > current_limits.depth_cap) interface_clock.depth_limit = current_limits.depth_cap;
  if (time_budget > current_limits.time_budget_cap) time_budget = current_limits.time_budget_cap;
  interface_clock.infinite = false;
  interface_clock.remaining_ms = -1;
  interface_clock.move_time_ms = -1;
  turn_seconds = 1;
  turn_ms = 1;
}

void fail(const std::string& why) {
  if (current_failure && current_failure->empty()) *current_failure = why;
}

void observe_move(int side, const Move& move) {
  if (current_moves) ++*current_moves;
  if (side != White && side != Black) {
    fail("a move is made for side " + std::to_string(side));
    return;
  }
  if (GameState.ply < 0 || GameState.ply >= MaxGamePly) {
    fail("a move is made at ply " + std::to_string(GameState.ply) + ", beyond the game's history");
    return;
  }
  // A search that input abandoned leaves the move to the command that
  // stopped it (setboard, undo, new ...), which may change the position.
  if (expect_unchanged && stop_request != SearchStop::Abandon &&
      without_positional(take_snapshot()) != without_positional(position_before_search)) {
    fail("the search did not leave the position as it found it");
    return;
  }
  MoveList legal;
  legal.last = -1;
  generate_moves(side, legal);
  for (int i = 0; i <= legal.last; ++i)
    if (same_move(legal.moves[i], move)) return;
  fail("ply " + std::to_string(GameState.ply) + ": " + describe(move) + " is not a legal move of side " +
       std::to_string(side));
}

// Restores the interrupt handler that start-up replaces.
class SavedInterruptHandler {
 public:
  SavedInterruptHandler() { sigaction(SIGINT, nullptr, &saved_); }
  ~SavedInterruptHandler() { sigaction(SIGINT, &saved_, nullptr); }
  SavedInterruptHandler(const SavedInterruptHandler&) = delete;
  SavedInterruptHandler& operator=(const SavedInterruptHandler&) = delete;

 private:
  struct sigaction saved_ {};
};

std::string check_after_turn() {
  std::string problem = check_position_consistency();
  if (!problem.empty()) return problem;
  if (side_to_move != White && side_to_move != Black) return "side to move is " + std::to_string(side_to_move);
  if (GameState.ply < 0 || GameState.ply > MaxGamePly) return "ply " + std::to_string(GameState.ply) + " out of range";
  if (game_start_ply < 0 || game_start_ply > GameState.ply) return "game start ply " + std::to_string(game_start_ply);
  return {};
}

}  // namespace

SilencedStdout::SilencedStdout() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
}

SilencedStdout::~SilencedStdout() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

SessionReport run_session(const std::vector<std::string>& options, unsigned seed, std::string_view input,
                          const SessionLimits& limits) {
  SessionReport report;

  // Everything a previous session may have left behind.
  reset_settings();
  GameState = GameStateBlock{};
  StateHistory.fill(GameStateBlock{});
  move_history.fill(Move{});
  chosen_move = Move{};
  set_fixed_seed(seed == 0 ? 1 : seed);

  const std::string text(input);
  input_from_memory(text, limits.input_in_pieces);

  std::vector<std::string> args{"tarvok"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  void (*const saved_quit)() = quit_action;
  const int saved_perft_cap = perft_command_max_depth;
  quit_action = throw_quit;
  quit_after_search = false;
  perft_command_max_depth = limits.perft_depth_cap;
  move_observer = observe_move;
  current_limits = limits;
  before_search = bound_search;
  current_failure = &report.failure;
  current_moves = &report.moves_played;

  {
    SavedInterruptHandler interrupt_handler;
    start_up(static_cast<int>(args.size()), argv.data());
  }

  try {
    int idle = 0;
    while (report.failure.empty()) {
      if (max_depth > limits.depth_cap) max_depth = limits.depth_cap;
      if (time_budget > limits.time_budget_cap) time_budget = limits.time_budget_cap;
      // A turn's length steers the quiescence search, and the interface's
      // clock the hard limit; fixing them keeps a replay equal to the run
      // that found it.
      turn_seconds = 1;
      turn_ms = 1;
      interface_clock.remaining_ms = -1;
      interface_clock.move_time_ms = -1;
      const long long read_before = input_bytes_taken();
      const int moves_before = report.moves_played;
      const int mover = side_to_move;
      const bool engine_turn = (play_both ? mover : computer_side) == mover && !force_mode;
      // An analysis plays no move: the next move is the user's, read after
      // the search, and commands before it (new, setboard ...) may change
      // the position.
      expect_unchanged = engine_turn && !analysis_mode;
      if (engine_turn) position_before_search = take_snapshot();
      play_turn();
      expect_unchanged = false;
      ++report.turns;
      if (report.moves_played > moves_before && engine_turn) ++report.engine_moves;
      if (report.failure.empty()) report.failure = check_after_turn();
      if (!report.failure.empty()) {
        report.failure = "turn " + std::to_string(report.turns) + ": " + report.failure;
        break;
      }
      idle = input_bytes_taken() == read_before ? idle + 1 : 0;
      if (idle > limits.idle_turn_limit) {
        report.failure = "the loop ran " + std::to_string(idle) + " turns without reading input";
        break;
      }
    }
  } catch (const SessionQuit&) {
    report.ended_by_quit = true;
    if (report.failure.empty()) {
      const std::string problem = check_after_turn();
      if (!problem.empty()) report.failure = "at quit: " + problem;
    }
  }

  move_observer = nullptr;
  before_search = nullptr;
  current_failure = nullptr;
  current_moves = nullptr;
  quit_action = saved_quit;
  input_from_descriptor(STDIN_FILENO);
  perft_command_max_depth = saved_perft_cap;
  return report;
}

SessionReport run_fuzz_input(const std::uint8_t* data, std::size_t size) {
  const unsigned mode = size > 0 ? data[0] : 0;
  const unsigned second = size > 1 ? data[1] : 0;
  const unsigned seed = (second & 63u) + 1u;
  const bool strong = (second & 64u) != 0;
  const bool uci = (second & 128u) != 0;
  std::vector<std::string> options;
  if (strong) options.push_back("--style=strong");
  if (mode & 2) options.push_back("-d");
  if (mode & 4) options.push_back("-pW");
  if (mode & 8) options.push_back("-x");
  // A game the engine plays against itself costs a hundred times a short
  // session, so only two first bytes in sixteen ask for it.
  const unsigned high = mode >> 4;
  if (high == 15) {
    options.push_back("-pC");
  } else if (high == 14) {
    // Self-play from the first go on, from whatever position the input set up.
    options.push_back("-pC");
    options.push_back("-pS");
  } else if (high == 13) {
    options.push_back("-pS");
  } else if (high == 12) {
    options.push_back("-r");
  } else if (high == 11) {
    options.push_back("-S");
  } else if (high == 10) {
    options.push_back("-s");
  } else if (high >= 8) {
    options.push_back("-t1");
  }
  std::string input = uci ? "uci\n" : (mode & 1) ? "xboard\n" : "";
  if (size > 2) input.append(reinterpret_cast<const char*>(data + 2), size - 2);
  SessionLimits limits;
  limits.input_in_pieces = true;
  if (high >= 14) limits.depth_cap = 1;  // self-play: hundreds of searches in one session
  return run_session(options, seed, input, limits);
}

const char* result_name(GameResult result) {
  switch (result) {
    case GameResult::Mate: return "mate";
    case GameResult::Stalemate: return "stalemate";
    case GameResult::FiftyMoves: return "fifty-move";
    case GameResult::Repetition: return "repetition";
    case GameResult::HistoryLimit: return "history limit";
    case GameResult::Unfinished: return "unfinished";
  }
  return "?";
}

GameResult classify_final_position(bool draw_claims) {
  MoveList list;
  list.last = -1;
  generate_moves(side_to_move, list);
  if (list.last < 0)
    return square_attacked(side_to_move, PieceList[side_to_move][0]) ? GameResult::Mate : GameResult::Stalemate;
  if (draw_claims && GameState.ply - GameState.last_irreversible >= 100) return GameResult::FiftyMoves;
  if (draw_claims && GameState.ply >= GameState.last_irreversible && claimable_repetitions(side_to_move) > 2)
    return GameResult::Repetition;
  if (GameState.ply >= MaxGamePly) return GameResult::HistoryLimit;
  return GameResult::Unfinished;
}

}  // namespace tarvok::harness
