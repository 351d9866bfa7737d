#include "strong/worker.h"

#include <climits>
#include <cmath>

#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "strong/engine.h"
#include "strong/hand_eval.h"
#include "strong/search_params.h"

namespace tarvok::strong {

namespace {

// More promoted pieces than pawns have gone: no game reaches such a board, and
// exchanges all over it would keep quiescence going for ever.
bool has_more_promoted_than_missing_pawns(const Position& pos, int side) {
  const auto beyond = [&](int type, int first_set) {
    const int n = pos.count(side, type);
    return n > first_set ? n - first_set : 0;
  };
  const int promoted = beyond(Queen, 1) + beyond(Rook, 2) + beyond(Bishop, 2) + beyond(Mann, 2);
  return promoted > 8 - pos.count(side, Pawn);
}

}  // namespace

Worker::Worker(Engine& engine, int index)
    : engine_(engine), table_(engine.table()), index_(index), main_(index == 0), weights_(network()) {}

void Worker::start(const SearchRequest& request) {
  pos_ = request.position;
  limits_ = request.limits;
  interactive_ = main_ && request.interactive;
  use_network_ = engine_.options.use_network && network_valid();
  accumulator_.reset();
  histories_.start_search();
  excluded_.fill(NoMove);
  line_length_.fill(0);
  // Reductions grow with the logarithms of the depth and of the move's place in the list.
  for (int d = 1; d < 64; ++d)
    for (int m = 1; m < 64; ++m)
      reductions_[static_cast<std::size_t>(d)][static_cast<std::size_t>(m)] =
          static_cast<int>(params::ReductionBase + std::log(d) * std::log(m) / params::ReductionDivisor);
  nodes_ = 0;
  published_nodes_.store(0, std::memory_order_relaxed);
  helper_nodes_seen_ = 0;
  stopped_ = false;
  root_depth_ = 0;
  seldepth_ = 0;
  table_pieces_ = engine_.tablebases.max_pieces();
  crowded_ = has_more_promoted_than_missing_pawns(pos_, White) || has_more_promoted_than_missing_pawns(pos_, Black);
  pondering_ = main_ && limits_.ponder;
  plan_ = limits_.plan;
  plan_start_ = limits_.start_ms;
  limited_ = main_ && plan_.limited && !pondering_;
  if (!main_) stop_at_ = 0;
  else if (interactive_) stop_at_ = stop_time(plan_, plan_start_);
  else stop_at_ = plan_.limited ? plan_start_ + plan_.maximum : 0;
  next_report_ms_ = limits_.start_ms + ProgressInterval;
}

bool Worker::probe_tables(int ply, int& score) {
  if (popcount(pos_.pieces()) > table_pieces_) return false;
  tablebase::TableValue v;
  if (!engine_.tablebases.probe(pos_, v)) return false;
  // A mate further than the move counter allows may never come: the search decides.
  if (v.wdl != tablebase::Wdl::Draw && pos_.rule50() + v.plies > 100) return false;
  engine_.count_tablebase_hit();
  score = v.wdl == tablebase::Wdl::Win ? mate_in(ply + v.plies) : v.wdl == tablebase::Wdl::Loss ? mated_in(ply + v.plies) : 0;
  return true;
}

// Shown only when there are tables, so that the lines stay as they were without them.
long long Worker::reported_tablebase_hits() const { return table_pieces_ > 0 ? engine_.tablebase_hits() : -1; }

int Worker::evaluate() { return use_network_ ? accumulator_.evaluate(pos_, weights_) : hand_evaluate(pos_); }

void Worker::do_move(Move m, int ply) {
  histories_.note_played(ply, pos_.side_to_move(), pos_.moved_type(m), m);
  pos_.do_move(m);
  table_.prefetch(pos_.key());
  if (use_network_) accumulator_.push(pos_.state().changed);
}

void Worker::undo_move(Move m) {
  pos_.undo_move(m);
  if (use_network_) accumulator_.pop();
}

void Worker::do_null_move(int ply) {
  histories_.note_played(ply, pos_.side_to_move(), 0, NoMove);
  pos_.do_null_move();
  table_.prefetch(pos_.key());
  if (use_network_) accumulator_.push_unchanged();
}

void Worker::undo_null_move() {
  pos_.undo_null_move();
  if (use_network_) accumulator_.pop();
}

long long Worker::total_nodes() const { return nodes_ + engine_.helper_nodes(); }

// Helpers only count and watch the engine's stop flag; the main worker also
// watches the node limits and the clock, and an interactive one the input.
void Worker::count_node() {
  ++nodes_;
  if (!main_) {
    if ((nodes_ & 1023) != 0) return;
    published_nodes_.store(nodes_, std::memory_order_relaxed);
    if (engine_.stopping()) stopped_ = true;
    return;
  }
  // The turn counter that the driver prints stops at the int limit.
  if (interactive_ && node_count < INT_MAX) ++node_count;
  if (limits_.nodes_after_first > 0 && nodes_ >= limits_.nodes_after_first && root_depth_ > 1) stopped_ = true;
  if (limits_.nodes > 0 && nodes_ + helper_nodes_seen_ >= limits_.nodes) stopped_ = true;
  if ((nodes_ & 2047) != 0) return;
  poll();
}

void Worker::poll() {
  published_nodes_.store(nodes_, std::memory_order_relaxed);
  if (limits_.nodes > 0) helper_nodes_seen_ = engine_.helper_nodes();
  if (interactive_) {
    if (search_must_stop()) stopped_ = true;
    if (pondering_ && !search_pondering) end_pondering();
    if (uci_mode) {
      const Millis now = now_ms();
      if (now >= next_report_ms_) {
        next_report_ms_ = now + ProgressInterval;
        report_progress(root_depth_, seldepth_, now - limits_.start_ms, total_nodes(), table_.fill_permille());
        // The root move it is on too, which a long first move would otherwise never show.
        if (search_progress.current.type != 0)
          report_current_move(search_progress.depth, search_progress.current, search_progress.moves_searched + 1);
      }
    }
  }
  // Only the hard deadline and input stop the first iteration.
  if (limited_ && root_depth_ > 1 && now_ms() >= stop_at_) stopped_ = true;
}

void Worker::end_pondering() {
  pondering_ = false;
  plan_ = plan_time();
  plan_start_ = ponder_hit_ms >= 0 ? ponder_hit_ms : now_ms();
  limited_ = plan_.limited;
  stop_at_ = stop_time(plan_, plan_start_);
}

}  // namespace tarvok::strong
