// The strong search below the root: principal-variation search with a
// transposition table, null move, ProbCut, singular extensions, late-move
// reductions and pruning, and quiescence.
#include <climits>

#include "strong/board/movegen.h"
#include "strong/engine.h"
#include "strong/move_picker.h"
#include "strong/pruning.h"
#include "strong/search_params.h"
#include "strong/worker.h"

namespace tarvok::strong {

namespace {

// How far below the horizon quiescence on a crowded board tries every
// capture; below that only recaptures on the square of the last one.
constexpr int CrowdedQuiescencePlies = 2;

// The static score of a node in check, which has none.
constexpr int NoEval = -Infinity - 1;

}  // namespace

// Null-move pruning is unsound in zugzwang, which is common when a side has only King, Manns and pawns.
bool Worker::has_long_range_piece() const {
  const int side = pos_.side_to_move();
  return (pos_.pieces(side, Bishop) | pos_.pieces(side, Rook) | pos_.pieces(side, Queen)) != 0;
}

// Whether the side to move's King has a leap to a square that is neither its
// own piece's nor attacked: without one, a quiet check may mate it.
bool Worker::king_has_flight() const {
  const int color = pos_.side_to_move();
  const int king = pos_.king_square(color);
  Bitboard leaps = king_attacks(king) & ~pos_.pieces(color);
  const Bitboard occupied = pos_.pieces() ^ square_bb(king);
  while (leaps) {
    const int square = pop_lsb(leaps);
    if (!(pos_.attackers_to(square, occupied) & pos_.pieces(color ^ 3))) return true;
  }
  return false;
}

// A side in check without a legal move is mated, even on the move that
// reaches the fifty-move limit: the mate ends the game first.
bool Worker::mated_here() const {
  if (!pos_.in_check()) return false;
  MoveList list;
  generate(pos_, Generate::All, list);
  for (int i = 0; i < list.size; ++i)
    if (pos_.legal(list.moves[static_cast<std::size_t>(i)].move)) return false;
  return true;
}

// Improving: the static score is above the one of two plies earlier, the side's
// previous turn. An improving node is pruned less, because its moves more often hold.
bool Worker::is_improving(int ply, int static_eval) const {
  if (static_eval == NoEval) return false;
  if (ply >= 2 && static_evals_[static_cast<std::size_t>(ply - 2)] != NoEval)
    return static_eval > static_evals_[static_cast<std::size_t>(ply - 2)];
  if (ply >= 4 && static_evals_[static_cast<std::size_t>(ply - 4)] != NoEval)
    return static_eval > static_evals_[static_cast<std::size_t>(ply - 4)];
  return true;
}

void Worker::update_line(int ply, Move m) {
  auto& row = line_[static_cast<std::size_t>(ply)];
  row[static_cast<std::size_t>(ply)] = m;
  const int below = line_length_[static_cast<std::size_t>(ply + 1)];
  const auto& next = line_[static_cast<std::size_t>(ply + 1)];
  for (int i = ply + 1; i < below; ++i) row[static_cast<std::size_t>(i)] = next[static_cast<std::size_t>(i)];
  line_length_[static_cast<std::size_t>(ply)] = below > ply + 1 ? below : ply + 1;
}

int Worker::late_move_reduction(int depth, int move_number) const {
  const auto row = static_cast<std::size_t>(depth < 63 ? depth : 63);
  return reductions_[row][static_cast<std::size_t>(move_number < 63 ? move_number : 63)];
}

int Worker::quiescence(int alpha, int beta, int ply, int recapture_square) {
  line_length_[static_cast<std::size_t>(ply)] = ply;
  if (ply > seldepth_) seldepth_ = ply;
  count_node();
  if (stopped_) return 0;
  const bool in_check = pos_.in_check();
  if (ply >= MaxPly) return in_check ? 0 : evaluate();
  int table_score;
  if (probe_tables(ply, table_score)) return table_score;

  // The table cuts quiescence nodes too: captures sequences transpose often.
  const bool pv_node = beta - alpha > 1;
  const std::uint64_t key = pos_.key();
  TableEntry entry;
  Move table_move;
  if (table_.probe(key, entry)) {
    table_move = Move(entry.move);
    const int stored = score_from_table(entry.score, ply);
    if (!pv_node && (entry.bound == BoundExact || (entry.bound == BoundLower && stored >= beta) ||
                     (entry.bound == BoundUpper && stored <= alpha)))
      return stored;
  }

  // In check there is no standing pat: every evasion is searched, and none means mate.
  int stand_pat = -Infinity;
  if (!in_check) {
    stand_pat = evaluate();
    if (stand_pat >= beta) return stand_pat;
    if (stand_pat > alpha) alpha = stand_pat;
  }
  const int original_alpha = alpha;

  MovePicker picker = in_check ? MovePicker(pos_, histories_, table_move, ply) : MovePicker(pos_, histories_);
  int best = stand_pat;
  Move best_move;
  bool any_legal = false;
  const bool recaptures_only = crowded_ && ply > root_depth_ + CrowdedQuiescencePlies;
  while (const Move m = picker.next_move()) {
    if (!pos_.legal(m)) continue;
    any_legal = true;
    // A capture that cannot lift the score to alpha even with a margin is not tried.
    if (!in_check && m.kind() != Move::Promotion &&
        stand_pat + SeeValue[static_cast<std::size_t>(pos_.captured_type(m))] + params::DeltaMargin <= alpha)
      continue;
    if (recaptures_only && !in_check && m.to() != recapture_square) continue;
    do_move(m, ply);
    const int score = -quiescence(-beta, -alpha, ply + 1, m.to());
    undo_move(m);
    if (stopped_) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        best_move = m;
        update_line(ply, m);
        if (score >= beta) break;
      }
    }
  }
  if (in_check && !any_legal) return mated_in(ply);
  const Bound bound = best >= beta ? BoundLower : (best > original_alpha ? BoundExact : BoundUpper);
  table_.store(key, 0, score_to_table(best, ply), bound, best_move.raw());
  return best;
}

int Worker::alpha_beta(int depth, int alpha, int beta, int ply, bool null_allowed) {
  line_length_[static_cast<std::size_t>(ply)] = ply;
  const bool in_check = pos_.in_check();
  if (pos_.drawn_by_rule()) return mated_here() ? mated_in(ply) : 0;
  if (depth <= 0) return quiescence(alpha, beta, ply);
  if (ply > seldepth_) seldepth_ = ply;
  count_node();
  if (stopped_) return 0;
  if (ply >= MaxPly) return evaluate();

  // No line from here can beat a mate already found nearer the root.
  if (mated_in(ply) > alpha) alpha = mated_in(ply);
  if (mate_in(ply + 1) < beta) beta = mate_in(ply + 1);
  if (alpha >= beta) return alpha;
  int table_score_exact;
  if (probe_tables(ply, table_score_exact)) return table_score_exact;

  const bool pv_node = beta - alpha > 1;
  // A search that leaves out the table move (for a singular extension) neither
  // takes the table's result nor stores its own under the position's key.
  const Move excluded = excluded_[static_cast<std::size_t>(ply)];
  const std::uint64_t key = pos_.key();
  TableEntry entry;
  Move table_move;
  int table_score = 0;
  int table_depth = -128;
  int table_bound = BoundNone;
  const bool table_hit = table_.probe(key, entry);
  if (table_hit) {
    table_move = Move(entry.move);
    table_score = score_from_table(entry.score, ply);
    table_depth = entry.depth;
    table_bound = entry.bound;
    if (!pv_node && !excluded && table_depth >= depth &&
        (table_bound == BoundExact || (table_bound == BoundLower && table_score >= beta) ||
         (table_bound == BoundUpper && table_score <= alpha)))
      return table_score;
  }

  const int static_eval = in_check ? NoEval : evaluate();
  static_evals_[static_cast<std::size_t>(ply)] = static_eval;
  // The table's bound, where it is tighter, is a better guess of the score than the static one.
  int eval = static_eval;
  if (!in_check && table_hit && !is_mate_score(table_score) &&
      ((table_bound == BoundLower && table_score > eval) || (table_bound == BoundUpper && table_score < eval)))
    eval = table_score;
  const bool improving = is_improving(ply, static_eval);

  if (!pv_node && !in_check && !excluded) {
    // Not for a King without a flight either: a quiet check may mate it, which
    // the static score does not see.
    if (depth <= params::ReverseFutilityDepth && eval - reverse_futility_margin(depth, improving) >= beta &&
        eval < MateBound && king_has_flight())
      return eval;
    if (depth <= params::RazorDepth && eval + razor_margin(depth) < alpha && alpha > -MateBound) {
      const int score = quiescence(alpha - 1, alpha, ply);
      if (stopped_) return 0;
      if (score < alpha) return score;
    }
  }

  // Null move: if passing still holds beta, a real move will too. Not for a
  // King without a flight: the shallow search after a pass misses a quiet mate.
  if (null_allowed && !pv_node && !in_check && !excluded && depth >= 2 && static_eval >= beta &&
      !is_mate_score(beta) && has_long_range_piece() && king_has_flight()) {
    const int reduction = 2 + depth / 4;
    do_null_move(ply);
    static_evals_[static_cast<std::size_t>(ply + 1)] = NoEval;
    const int score = -alpha_beta(depth - 1 - reduction, -beta, -beta + 1, ply + 1, false);
    undo_null_move();
    if (stopped_) return 0;
    if (score >= beta) return is_mate_score(score) ? beta : score;
  }

  // ProbCut: a capture whose quiescence and then a much shallower search beat beta
  // by a margin would, with high probability, beat beta at the full depth too.
  const int probcut_beta = beta + params::ProbCutMargin;
  if (!pv_node && !in_check && !excluded && depth >= params::ProbCutDepth && !is_mate_score(beta) &&
      !(table_move && table_depth >= depth - 3 && table_score < probcut_beta)) {
    MovePicker picker(pos_, histories_);
    while (const Move m = picker.next_move()) {
      if (!pos_.legal(m) || !pos_.see_ge(m, probcut_beta - static_eval)) continue;
      do_move(m, ply);
      int score = -quiescence(-probcut_beta, -probcut_beta + 1, ply + 1);
      if (score >= probcut_beta && !stopped_)
        score = -alpha_beta(depth - params::ProbCutReduction, -probcut_beta, -probcut_beta + 1, ply + 1, true);
      undo_move(m);
      if (stopped_) return 0;
      if (score >= probcut_beta) {
        table_.store(key, depth - params::ProbCutReduction + 1, score_to_table(score, ply), BoundLower, m.raw());
        return score;
      }
    }
  }

  // Internal iterative reduction: a node without a table move was not searched
  // before, or its move was lost; a shallower search finds one sooner.
  if (!table_move && depth >= params::IirDepth) --depth;

  MovePicker picker(pos_, histories_, table_move, ply);
  const bool table_move_tactical = table_move && pos_.pseudo_legal(table_move) && pos_.is_tactical(table_move);
  const int original_alpha = alpha;
  int best = -Infinity;
  Move best_move;
  bool any_legal = false;
  int move_number = 0;
  std::array<Move, 64> quiets_tried;
  int quiet_count = 0;
  std::array<Move, 32> captures_tried;
  int capture_count = 0;

  while (const Move m = picker.next_move()) {
    if (!pos_.legal(m)) continue;
    any_legal = true;
    if (m == excluded) continue;
    const bool quiet = !pos_.is_tactical(m);
    ++move_number;

    // Singular extension: when every other move falls well short of the table
    // move's score, the table move is searched deeper. If even without it the
    // node holds a bound above beta, several moves refute the line (multi-cut);
    // if the table move alone is not singular but beat beta, it is searched less deep.
    int extension = 0;
    if (ply > 0 && depth >= params::SingularDepth && !excluded && m == table_move && table_depth >= depth - 3 &&
        (table_bound & BoundLower) && !is_mate_score(table_score)) {
      const int singular_beta = table_score - params::SingularMargin * depth / 8;
      excluded_[static_cast<std::size_t>(ply)] = table_move;
      const int score = alpha_beta((depth - 1) / 2, singular_beta - 1, singular_beta, ply, false);
      excluded_[static_cast<std::size_t>(ply)] = NoMove;
      line_length_[static_cast<std::size_t>(ply)] = ply;
      if (stopped_) return 0;
      if (score < singular_beta) {
        extension = 1;
        if (!pv_node && score < singular_beta - params::DoubleExtensionMargin && ply < root_depth_) extension = 2;
      } else if (singular_beta >= beta) {
        return singular_beta;
      } else if (table_score >= beta) {
        extension = -1;
      }
    }
    const bool killer = picker.from_killer_stage();
    const int history = quiet ? histories_.quiet_score(pos_.side_to_move(), pos_.moved_type(m), m, ply) : 0;
    int reduction = 0;
    if (depth >= 3 && move_number > 3 && quiet && !in_check) {
      reduction = late_move_reduction(depth, move_number);
      // Less for the lines that matter and the moves that refuted siblings, more
      // where the side is not improving or the table move is a capture.
      if (pv_node) --reduction;
      if (killer) --reduction;
      if (!improving) ++reduction;
      if (table_move_tactical) ++reduction;
      reduction -= history / params::ReductionHistoryDivisor;
      if (reduction < 0) reduction = 0;
    }

    // Moves that are unlikely to matter at low depth, once a line that avoids
    // mate is in hand. A quiet check is kept: near the horizon it is how a
    // mate is found, quiescence trying captures only.
    const int reduced_depth = depth - 1 - reduction;
    if (best > -MateBound && !in_check) {
      if (quiet) {
        if (depth <= params::LateMoveDepth && move_number > late_move_count(depth, improving)) {
          if (depth > params::QuietCheckDepth) {
            picker.skip_quiets();
            continue;
          }
          picker.only_quiet_checks();
          if (!pos_.gives_check(m)) continue;
        } else if (reduced_depth <= params::SeeQuietDepth &&
                   !pos_.see_ge(m, -params::SeeQuietMargin * reduced_depth * reduced_depth) &&
                   !pos_.gives_check(m)) {
          continue;
        }
      } else if (depth <= params::SeeCaptureDepth && picker.from_bad_capture_stage() &&
                 !pos_.see_ge(m, -params::SeeCaptureMargin * depth)) {
        continue;
      }
    }

    do_move(m, ply);
    const bool gives_check = pos_.in_check();
    // A quiet move that gives no check and cannot lift the static score to alpha.
    if (quiet && !gives_check && !in_check && best > -MateBound && reduced_depth <= params::FutilityDepth &&
        static_eval + futility_margin(reduced_depth) <= alpha) {
      undo_move(m);
      continue;
    }
    // A move that gives check is searched one ply deeper.
    if (gives_check && extension < 1) extension = 1;
    const int new_depth = depth - 1 + extension;
    if (gives_check) reduction = 0;
    if (reduction > new_depth - 1) reduction = new_depth - 1;
    if (reduction < 0) reduction = 0;
    int score;
    if (move_number == 1) {
      score = -alpha_beta(new_depth, -beta, -alpha, ply + 1, true);
    } else {
      score = -alpha_beta(new_depth - reduction, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && reduction > 0) score = -alpha_beta(new_depth, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && score < beta) score = -alpha_beta(new_depth, -beta, -alpha, ply + 1, true);
    }
    undo_move(m);
    if (stopped_) return 0;

    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        best_move = m;
        update_line(ply, m);
        if (score >= beta) {
          // The refutation gains; the moves tried before it lose.
          const int bonus = history_bonus(depth);
          if (quiet)
            histories_.credit_quiet_cutoff(pos_, ply, m, quiets_tried.data(), quiet_count, depth);
          else
            histories_.credit_capture(pos_, m, bonus);
          for (int i = 0; i < capture_count; ++i)
            histories_.credit_capture(pos_, captures_tried[static_cast<std::size_t>(i)], -bonus);
          break;
        }
      }
    }
    if (quiet && quiet_count < static_cast<int>(quiets_tried.size()))
      quiets_tried[static_cast<std::size_t>(quiet_count++)] = m;
    if (!quiet && capture_count < static_cast<int>(captures_tried.size()))
      captures_tried[static_cast<std::size_t>(capture_count++)] = m;
  }

  if (!any_legal) return in_check ? mated_in(ply) : 0;
  // Every move was pruned: the node is no better than its static score says.
  if (best == -Infinity) best = alpha;
  const Bound bound = best >= beta ? BoundLower : (best > original_alpha ? BoundExact : BoundUpper);
  if (!excluded) table_.store(key, depth, score_to_table(best, ply), bound, best_move.raw());
  return best;
}

}  // namespace tarvok::strong
