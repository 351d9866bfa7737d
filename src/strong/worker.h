// A search worker: everything one thread of a strong search writes — its copy
// of the position, the network's accumulator stack, the move-ordering memory,
// the principal lines, the static evaluations of the current line, the node
// count and the root moves. Workers share only the engine's transposition
// table and its stop flag.
#pragma once

#include <array>
#include <atomic>
#include <span>
#include <vector>

#include "control/clock.h"
#include "control/report.h"
#include "strong/accumulator.h"
#include "strong/board/position.h"
#include "strong/histories.h"
#include "strong/network.h"
#include "strong/score.h"
#include "strong/search_request.h"
#include "strong/table.h"

namespace tarvok::strong {

class Engine;

// Progress lines come at least this often while an iteration runs long, and
// the root move being searched is shown once the search has run this long.
inline constexpr Millis ProgressInterval = 3000;

// A root move with what its last search found: a score above the window of its
// pass with the line from it, or -Infinity when it scored no better than the
// moves before it.
struct RootMove {
  Move move;
  int score = -Infinity;
  int seldepth = 0;
  std::vector<Move> line;
};

class Worker {
 public:
  // `index` 0 is the main worker, which runs on the caller's thread.
  Worker(Engine& engine, int index);

  // A new game: the ordering memory forgotten.
  void clear() { histories_.clear(); }

  // The main worker's search of the request; it starts and stops the helpers.
  SearchResult main_search(const SearchRequest& request);
  // A helper's search of the same root, until the engine's stop flag is set or `depth_limit`.
  void helper_search(const SearchRequest& request, int depth_limit);

  // The nodes this worker has searched in the running or last search, for other threads.
  long long published_nodes() const { return published_nodes_.load(std::memory_order_relaxed); }

 private:
  struct RootResult {
    int score = -Infinity;
    bool improved = false;  // a move scored above alpha; best is that move
    Move best;
    long long best_nodes = 0;  // the nodes spent below the best move
  };

  // Prepares the worker for a search of `request`.
  void start(const SearchRequest& request);
  int evaluate();
  void do_move(Move m, int ply);
  void undo_move(Move m);
  void do_null_move(int ply);
  void undo_null_move();
  void count_node();
  void poll();
  long long total_nodes() const;

  // The tables' exact score of the node, when they hold it and the fifty-move
  // rule cannot change it: true and `score` set.
  bool probe_tables(int ply, int& score);
  // The root answered by the tables at once; false when they leave it to the search.
  bool answer_from_tables(const SearchRequest& request, SearchResult& result);
  long long reported_tablebase_hits() const;

  int alpha_beta(int depth, int alpha, int beta, int ply, bool null_allowed);
  int quiescence(int alpha, int beta, int ply, int recapture_square = NoSquare);
  bool mated_here() const;
  bool has_long_range_piece() const;
  bool king_has_flight() const;
  bool is_improving(int ply, int static_eval) const;
  void update_line(int ply, Move m);
  int late_move_reduction(int depth, int move_number) const;

  RootResult search_root(int depth, int first, int alpha, int beta);
  RootResult search_iteration(int depth, int previous_score, Move& best_move);
  void generate_root(const std::vector<Move>& allowed);
  void find_ponder_move(const RootMove& best, SearchResult& result);
  // Writes the root move's line (when the search is interactive and shows its
  // thinking) and keeps the line last shown as the best one.
  void show_line(const RootMove& rm, int depth, int multipv, tarvok::ScoreBound bound, long long nodes);
  void end_pondering();

  Engine& engine_;
  TranspositionTable& table_;
  const int index_;
  const bool main_;

  Position pos_;
  AccumulatorStack accumulator_;
  const NetworkWeights& weights_;
  bool use_network_ = true;
  Histories histories_;
  std::array<std::array<Move, MaxPly + 1>, MaxPly + 1> line_{};
  std::array<int, MaxPly + 1> line_length_{};
  std::array<int, MaxPly + 2> static_evals_{};
  std::array<Move, MaxPly + 2> excluded_{};
  std::array<std::array<int, 64>, 64> reductions_{};
  std::vector<RootMove> root_;

  // The running search.
  SearchLimits limits_;
  bool interactive_ = false;
  long long nodes_ = 0;
  std::atomic<long long> published_nodes_{0};
  long long helper_nodes_seen_ = 0;  // the helpers' nodes at the last poll
  bool stopped_ = false;             // set once the search must unwind
  bool limited_ = false;             // the clock may stop it at stop_at_
  Millis stop_at_ = 0;
  int root_depth_ = 0;
  int seldepth_ = 0;
  int table_pieces_ = 0;  // the most pieces of the endgame tables (0: none)
  bool crowded_ = false;  // more promoted pieces than pawns have gone: quiescence keeps to recaptures
  bool pondering_ = false;
  Millis next_report_ms_ = 0;
  RootMove shown_best_;  // the line last shown as the best (multipv 1); no move before the first
  TimePlan plan_;
  Millis plan_start_ = 0;
};

}  // namespace tarvok::strong
