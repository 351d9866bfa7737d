// The order in which the strong search tries a node's moves, handed out one at a time.
#pragma once

#include <array>

#include "control/move.h"
#include "strong/ordering_memory.h"
#include "strong/table.h"

namespace tarvok::strong {

// A capture, or a promotion to Queen: the moves of the capture stages.
inline bool is_tactical(const Move& m) { return m.captured_type > 0 || m.special == Queen; }

// Hands out the moves of a generated list in stages: the table move, the
// captures that do not lose material (most valuable victim first, then by
// the capture history and the cheaper attacker), the killer moves, the counter
// move, the quiet moves by their histories, and last the captures that lose material. In quiescence mode only the captures
// that do not lose material are handed out. The list is reordered in place.
class MovePicker {
 public:
  // A full-width node of `side` at `ply`.
  MovePicker(int side, MoveList& list, PackedMove table_move, const KillerPair& killers, int ply);
  // A quiescence node: the captures of `list` that do not lose material.
  MovePicker(int side, MoveList& list);

  // The next move, or nullptr when all have been handed out. The pointer stays
  // valid until the next call.
  const Move* next_move();

  // True for the moves handed out by the killer and counter-move stages.
  bool from_killer_stage() const { return stage_ == Stage::Killers || stage_ == Stage::Counter; }
  // True for the captures that lose material, handed out last.
  bool from_bad_capture_stage() const { return stage_ == Stage::BadCaptures; }

 private:
  enum class Stage { TableMove, ScoreCaptures, GoodCaptures, Killers, Counter, ScoreQuiets, Quiets, BadCaptures, Done };

  // Moves the list's move named `packed` out of [first, count) into picked_; false when absent.
  bool take(PackedMove packed, int first);
  // The index of the highest-scored move in [first, end), swapped to `first`.
  int select_best(int first, int end);

  int side_;
  MoveList& list_;
  PackedMove table_move_;
  KillerPair killers_;
  PackedMove counter_;
  int ply_;
  bool quiescence_;
  Stage stage_;
  int count_ = 0;        // moves still in the list (taken moves are removed)
  int capture_end_ = 0;  // the captures stand in [0, capture_end_)
  int cursor_ = 0;
  int killer_index_ = 0;
  int bad_count_ = 0;
  int bad_cursor_ = 0;
  std::array<int, MAX_MOVES> scores_;
  std::array<int, MAX_MOVES> bad_captures_;  // indices of losing captures, in the order found
  Move picked_;
};

}  // namespace tarvok::strong
