/*
 * Yields the moves of one position, one per call, from a switch whose stages fall through when
 * they run dry. next_move resumes at stage_, so each return leaves the stage and cursors ready for
 * the next call. Captures and quiet moves use list_ in turn, which is why losing captures are set
 * aside before the quiet moves overwrite it. A move handed out ahead of generation is skipped when
 * its list brings it up again.
 */
#include "strong/move_picker.h"

#include <utility>

#include "strong/board/movegen.h"

namespace tarvok::strong {

namespace {

// Most valuable victim first; among equal victims the capture history, then the cheaper
// attacker. The history's sixteenth stays below the gap between two victims.
int capture_order(const Position& pos, const Histories& histories, Move m) {
  const int mover = pos.moved_type(m);
  const int victim = pos.captured_type(m);
  // After the division the history is worth at most 1024 either way and the mover only 1 to 6, so
  // the cheaper attacker decides only between nearly equal histories.
  int score = SeeValue[static_cast<std::size_t>(victim)] * 16 - mover +
              histories.capture_score(pos.side_to_move(), mover, m, victim) / 16;
  if (m.kind() == Move::Promotion) score += SeeValue[static_cast<std::size_t>(m.promotion())] * 16;
  return score;
}

// A capture that cannot lose material: the victim is worth at least the
// capturing piece, or the exchange comes out even or better.
bool capture_holds(const Position& pos, Move m) {
  // The most a recapture can win back is the capturing piece, so a victim worth as much needs no
  // exchange search. A promotion leaves a different piece on the square to be lost, so it takes
  // the full test.
  if (m.kind() != Move::Promotion &&
      SeeValue[static_cast<std::size_t>(pos.captured_type(m))] >= SeeValue[static_cast<std::size_t>(pos.moved_type(m))])
    return true;
  return pos.see_ge(m, 0);
}

}  // namespace

// The table move is dropped unless it is pseudo-legal here. Killers and counter move are copied,
// so credits made while this node is searched cannot change which moves count as already handed
// out.
MovePicker::MovePicker(const Position& pos, const Histories& histories, Move table_move, int ply)
    : pos_(pos),
      histories_(histories),
      table_move_(table_move && pos.pseudo_legal(table_move) ? table_move : NoMove),
      killers_(histories.killers(ply)),
      counter_(histories.counter_move(ply)),
      ply_(ply),
      quiescence_(false),
      stage_(Stage::TableMove) {}

MovePicker::MovePicker(const Position& pos, const Histories& histories)
    : pos_(pos),
      histories_(histories),
      table_move_(NoMove),
      counter_(NoMove),
      ply_(0),
      quiescence_(true),
      stage_(Stage::GenerateCaptures) {}

// One selection step instead of a full sort, so a node that cuts off early pays only for the moves
// it took. Needs cursor_ < end; on equal scores the earlier entry wins.
Move MovePicker::pick_best(int end) {
  int best = cursor_;
  for (int i = cursor_ + 1; i < end; ++i)
    if (list_.moves[static_cast<std::size_t>(i)].score > list_.moves[static_cast<std::size_t>(best)].score) best = i;
  std::swap(list_.moves[static_cast<std::size_t>(best)], list_.moves[static_cast<std::size_t>(cursor_)]);
  return list_.moves[static_cast<std::size_t>(cursor_++)].move;
}

Move MovePicker::next_move() {
  switch (stage_) {
    case Stage::TableMove:
      stage_ = Stage::GenerateCaptures;
      if (table_move_) return table_move_;
      [[fallthrough]];
    case Stage::GenerateCaptures:
      list_.size = 0;
      generate(pos_, Generate::Captures, list_);
      for (int i = 0; i < list_.size; ++i) {
        ScoredMove& s = list_.moves[static_cast<std::size_t>(i)];
        s.score = capture_order(pos_, histories_, s.move);
      }
      cursor_ = 0;
      stage_ = Stage::GoodCaptures;
      [[fallthrough]];
    case Stage::GoodCaptures:
      while (cursor_ < list_.size) {
        const Move m = pick_best(list_.size);
        if (m == table_move_) continue;
        if (capture_holds(pos_, m)) return m;
        // Losing captures arrive here in pick_best order, so the last stage hands them out best
        // first without scoring again.
        bad_captures_[static_cast<std::size_t>(bad_count_++)] = m.raw();
      }
      if (quiescence_) {
        stage_ = Stage::Done;
        return NoMove;
      }
      stage_ = Stage::Killers;
      [[fallthrough]];
    case Stage::Killers:
      // The index moves on before the tests, so a rejected killer is not looked at twice. A killer
      // comes from another position: here it may be impossible, or be a capture that belongs to
      // the capture stages.
      while (killer_index_ < 2 && !skip_quiets_) {
        const Move killer = killers_[static_cast<std::size_t>(killer_index_++)];
        if (killer && killer != table_move_ && !pos_.is_tactical(killer) && pos_.pseudo_legal(killer)) return killer;
      }
      stage_ = Stage::Counter;
      [[fallthrough]];
    case Stage::Counter:
      if (!skip_quiets_ && counter_ && counter_ != table_move_ && counter_ != killers_[0] && counter_ != killers_[1] &&
          !pos_.is_tactical(counter_) && pos_.pseudo_legal(counter_)) {
        // The stage stays Counter while its move is searched: from_killer_stage() holds for it.
        counter_done_ = counter_;
        // Emptying counter_ makes the next call pass on to the quiet moves, while counter_done_
        // keeps the move for the skip test there.
        counter_ = NoMove;
        return counter_done_;
      }
      stage_ = Stage::GenerateQuiets;
      [[fallthrough]];
    case Stage::GenerateQuiets:
      stage_ = Stage::Quiets;
      list_.size = 0;
      if (!skip_quiets_) {
        generate(pos_, Generate::Quiets, list_);
        const int side = pos_.side_to_move();
        for (int i = 0; i < list_.size; ++i) {
          ScoredMove& s = list_.moves[static_cast<std::size_t>(i)];
          s.score = histories_.quiet_score(side, pos_.moved_type(s.move), s.move, ply_);
        }
      }
      cursor_ = 0;
      [[fallthrough]];
    case Stage::Quiets:
      while (cursor_ < list_.size && !skip_quiets_) {
        // If the checks-only mode is set midway, the rest follows in the order the earlier swaps
        // left.
        const Move m = only_checks_ ? list_.moves[static_cast<std::size_t>(cursor_++)].move : pick_best(list_.size);
        if (m == table_move_ || m == killers_[0] || m == killers_[1] || m == counter_done_) continue;
        if (only_checks_ && !pos_.gives_check(m)) continue;
        return m;
      }
      stage_ = Stage::BadCaptures;
      [[fallthrough]];
    case Stage::BadCaptures:
      if (bad_cursor_ < bad_count_) return Move(bad_captures_[static_cast<std::size_t>(bad_cursor_++)]);
      stage_ = Stage::Done;
      [[fallthrough]];
    case Stage::Done: break;
  }
  // The stage stays Done, so further calls return NoMove again.
  return NoMove;
}

}  // namespace tarvok::strong
