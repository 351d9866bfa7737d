// The order in which the strong search tries a node's moves, generated in
// stages and handed out one at a time.
#pragma once

#include <array>
#include <cstdint>

#include "strong/board/move.h"
#include "strong/board/position.h"
#include "strong/histories.h"

namespace tarvok::strong {

// Hands out pseudo-legal moves (the caller tests each for legality) in stages:
// the table move, the captures that do not lose material (most valuable
// victim first, then by the capture history and the cheaper attacker), the
// killer moves, the counter move, the quiet moves by their histories, and last
// the captures that lose material. In quiescence mode only the captures that
// do not lose material are handed out. Quiet moves are generated only when
// their stage comes.
class MovePicker {
 public:
  // A full-width node at `ply`.
  MovePicker(const Position& pos, const Histories& histories, Move table_move, int ply);
  // A quiescence node: the captures that do not lose material.
  MovePicker(const Position& pos, const Histories& histories);

  // The next move, or NoMove when all have been handed out.
  Move next_move();

  // No more quiet moves are wanted (late-move pruning); captures still come.
  void skip_quiets() { skip_quiets_ = true; }
  // Of the quiet moves still to come, only those that give check are wanted,
  // in the order generated: looking for a mate costs no sorting.
  void only_quiet_checks() { only_checks_ = true; }

  // True for the moves handed out by the killer and counter-move stages.
  bool from_killer_stage() const { return stage_ == Stage::Killers || stage_ == Stage::Counter; }
  // True for the captures that lose material, handed out last.
  bool from_bad_capture_stage() const { return stage_ == Stage::BadCaptures; }

 private:
  enum class Stage { TableMove, GenerateCaptures, GoodCaptures, Killers, Counter, GenerateQuiets, Quiets, BadCaptures, Done };

  // The highest-scored move in [cursor_, end), taken out.
  Move pick_best(int end);
  const Position& pos_;
  const Histories& histories_;
  Move table_move_;
  KillerPair killers_{};
  Move counter_;
  Move counter_done_ = NoMove;  // the counter move, once handed out
  int ply_;
  bool quiescence_;
  bool skip_quiets_ = false;
  bool only_checks_ = false;
  Stage stage_;
  int killer_index_ = 0;
  int cursor_ = 0;
  int bad_count_ = 0;
  int bad_cursor_ = 0;
  MoveList list_;
  std::array<std::uint16_t, MaxMoves> bad_captures_;  // the losing captures, in the order found (uninitialised)
};

}  // namespace tarvok::strong
