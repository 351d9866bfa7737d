#include "strong/move_picker.h"

#include <utility>

#include "strong/histories.h"
#include "strong/see.h"

namespace tarvok::strong {

namespace {
// Most valuable victim first; among equal victims the capture history, then the cheaper
// attacker. The history's sixteenth stays below the gap between two victims.
int capture_order(int side, const Move& m) {
  int score = SeeValue[m.captured_type] * 16 - m.type + capture_score(side, m) / 16;
  if (m.special >= Mann) score += SeeValue[m.special] * 16;
  return score;
}
}  // namespace

MovePicker::MovePicker(int side, MoveList& list, PackedMove table_move, const KillerPair& killers, int ply)
    : side_(side),
      list_(list),
      table_move_(table_move),
      killers_(killers),
      counter_(counter_move(ply)),
      ply_(ply),
      quiescence_(false),
      stage_(Stage::TableMove),
      count_(list.last + 1) {}

MovePicker::MovePicker(int side, MoveList& list)
    : side_(side),
      list_(list),
      table_move_(NoPackedMove),
      killers_{},
      counter_(NoPackedMove),
      ply_(0),
      quiescence_(true),
      stage_(Stage::ScoreCaptures),
      count_(list.last + 1) {}

bool MovePicker::take(PackedMove packed, int first) {
  if (packed == NoPackedMove) return false;
  for (int i = first; i < count_; ++i) {
    if (same_move(packed, list_.moves[i])) {
      picked_ = list_.moves[i];
      list_.moves[i] = list_.moves[count_ - 1];
      scores_[i] = scores_[count_ - 1];
      --count_;
      return true;
    }
  }
  return false;
}

int MovePicker::select_best(int first, int end) {
  int best = first;
  for (int i = first + 1; i < end; ++i) {
    if (scores_[i] > scores_[best]) best = i;
  }
  if (best != first) {
    std::swap(list_.moves[best], list_.moves[first]);
    std::swap(scores_[best], scores_[first]);
  }
  return first;
}

const Move* MovePicker::next_move() {
  switch (stage_) {
    case Stage::TableMove:
      stage_ = Stage::ScoreCaptures;
      if (take(table_move_, 0)) return &picked_;
      [[fallthrough]];
    case Stage::ScoreCaptures: {
      // Captures to the front of the list.
      int end = 0;
      for (int i = 0; i < count_; ++i) {
        if (!is_tactical(list_.moves[i])) continue;
        if (i != end) std::swap(list_.moves[i], list_.moves[end]);
        scores_[end] = capture_order(side_, list_.moves[end]);
        ++end;
      }
      capture_end_ = end;
      cursor_ = 0;
      stage_ = Stage::GoodCaptures;
      [[fallthrough]];
    }
    case Stage::GoodCaptures:
      while (cursor_ < capture_end_) {
        const int index = select_best(cursor_, capture_end_);
        ++cursor_;
        if (capture_holds(side_, list_.moves[index])) {
          picked_ = list_.moves[index];
          return &picked_;
        }
        bad_captures_[bad_count_++] = index;
      }
      if (quiescence_) {
        stage_ = Stage::Done;
        return nullptr;
      }
      stage_ = Stage::Killers;
      killer_index_ = 0;
      [[fallthrough]];
    case Stage::Killers:
      while (killer_index_ < 2) {
        const PackedMove killer = killers_[killer_index_++];
        if (killer == table_move_) continue;
        if (take(killer, capture_end_)) return &picked_;
      }
      stage_ = Stage::Counter;
      [[fallthrough]];
    case Stage::Counter:
      stage_ = Stage::ScoreQuiets;
      if (counter_ != table_move_ && counter_ != killers_[0] && counter_ != killers_[1] && take(counter_, capture_end_)) {
        stage_ = Stage::Counter;  // from_killer_stage() holds for it
        counter_ = NoPackedMove;
        return &picked_;
      }
      [[fallthrough]];
    case Stage::ScoreQuiets:
      for (int i = capture_end_; i < count_; ++i) scores_[i] = quiet_score(side_, list_.moves[i], ply_);
      cursor_ = capture_end_;
      stage_ = Stage::Quiets;
      [[fallthrough]];
    case Stage::Quiets:
      if (cursor_ < count_) {
        const int index = select_best(cursor_, count_);
        ++cursor_;
        picked_ = list_.moves[index];
        return &picked_;
      }
      stage_ = Stage::BadCaptures;
      [[fallthrough]];
    case Stage::BadCaptures:
      if (bad_cursor_ < bad_count_) {
        picked_ = list_.moves[bad_captures_[bad_cursor_++]];
        return &picked_;
      }
      stage_ = Stage::Done;
      [[fallthrough]];
    case Stage::Done: break;
  }
  return nullptr;
}

}  // namespace tarvok::strong
