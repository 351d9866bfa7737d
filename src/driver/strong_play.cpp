#include "driver/strong_play.h"

#include <algorithm>

#include "control/search_limits.h"
#include "control/settings.h"
#include "movegen/generate.h"
#include "position/fen.h"
#include "position/position.h"
#include "strong/board/movegen.h"
#include "strong/thinking.h"
#include "strong/time_manager.h"

namespace tarvok {

StrongSummary last_strong_search;

namespace {

std::string start_fen = StartFen;

// The first three fields of a FEN: the board, the side to move and castling.
std::string placement_side_castling(const std::string& fen) {
  std::size_t end = 0;
  for (int field = 0; field < 3 && end != std::string::npos; ++field) end = fen.find(' ', end + 1);
  return fen.substr(0, end);
}

// The legal move of `pos` with the record's squares and promotion, NoMove when none.
strong::Move strong_move(const strong::Position& pos, const Move& record) {
  strong::MoveList legal;
  strong::generate_legal(pos, legal);
  for (int i = 0; i < legal.size; ++i) {
    const strong::Move m = legal.moves[static_cast<std::size_t>(i)].move;
    if (same_squares(strong::reported_move(pos, m), record)) return m;
  }
  return strong::NoMove;
}

int depth_limit() {
  if (interface_clock.depth_limit > 0) return std::min(interface_clock.depth_limit, strong::MaxIterationDepth);
  if (interface_clock.infinite) return strong::MaxIterationDepth;
  return std::clamp(max_depth, 1, strong::MaxIterationDepth);
}

}  // namespace

strong::Engine& strong_engine() {
  static strong::Engine engine;
  return engine;
}

void mark_game_start(int side) {
  game_start_ply = GameState.ply;
  start_fen = position_to_fen(side);
}

strong::Position game_position(int side) {
  strong::Position pos;
  const std::string now = position_to_fen(side);
  bool replayed = pos.set_fen(start_fen).empty();
  // The moves of the game as the front ends recorded them; the history holds HistorySize plies.
  for (int p = game_start_ply; replayed && p < GameState.ply; ++p) {
    if (p < 0 || p >= HistorySize) {
      replayed = false;
      break;
    }
    const strong::Move m = strong_move(pos, move_history[static_cast<std::size_t>(p)]);
    if (!m) {
      replayed = false;
      break;
    }
    pos.do_move(m);
  }
  // A game whose record does not lead to the position on the board (a front
  // end that set it up by other means) starts from the board itself.
  if (!replayed || placement_side_castling(pos.fen()) != placement_side_castling(now)) pos.set_fen(now);
  return pos;
}

bool classic_move(int side, strong::Move m, Move& found) {
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  // Only the squares and the promotion are compared, which need no position.
  const Move wanted = strong::reported_move(strong::Position{}, m);
  for (int i = 0; i <= list.last; ++i) {
    if (!same_squares(list.moves[i], wanted)) continue;
    found = list.moves[i];
    return true;
  }
  return false;
}

int strong_root_search(int side) {
  const Millis start = now_ms();
  if (game_over) return 1;
  strong::SearchRequest request;
  request.position = game_position(side);
  // The root moves that the interface's filter allows.
  if (root_filter.active()) {
    MoveList list;
    list.last = -1;
    generate_moves(side, list);
    filter_root_moves(list);
    for (int k = 0; k <= list.last; ++k)
      if (const strong::Move m = strong_move(request.position, list.moves[k])) request.allowed.push_back(m);
  }
  strong::SearchLimits& limits = request.limits;
  limits.depth = depth_limit();
  limits.nodes = interface_clock.node_limit;
  limits.mate = interface_clock.mate_limit;
  limits.infinite = interface_clock.infinite;
  limits.plan = search_pondering ? strong::TimePlan{} : strong::plan_time();
  limits.start_ms = start;
  limits.ponder = search_pondering;
  request.interactive = true;

  const strong::SearchResult result = strong_engine().search(request);
  report_tablebase_messages();
  last_strong_search = StrongSummary{result.depth, result.score, result.nodes, false, {}};
  if (stop_request == SearchStop::Abandon || !result.has_move) return 1;
  if (!classic_move(side, result.best, chosen_move)) return 1;
  if (result.has_ponder) {
    strong::Position after = request.position;
    after.do_move(result.best);
    last_strong_search.ponder = strong::reported_move(after, result.ponder);
    last_strong_search.has_ponder = true;
  }
  return 0;
}

void strong_new_game() { strong_engine().new_game(); }

namespace {

// Under UCI an info string, to xboard a message for the user, at the console a line.
void tell_user(const std::string& text) {
  if (uci_mode) std::printf("info string %s\n", text.c_str());
  else if (xboard_mode) std::printf("telluser %s\n", text.c_str());
  else std::printf("%s\n", text.c_str());
}

}  // namespace

void set_tablebase_path(const std::string& directory) {
  for (const std::string& line : strong_engine().tablebases.set_path(directory)) tell_user(line);
}

void report_tablebase_messages() {
  for (const std::string& line : strong_engine().tablebases.take_messages()) tell_user(line);
}

}  // namespace tarvok
