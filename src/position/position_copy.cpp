/*
 * Carries a position between threads: copy_position runs in the thread that owns it,
 * adopt_position in the one taking it over.
 */
#include "position/position_copy.h"

#include <algorithm>

namespace tarvok {

PositionCopy copy_position() {
  PositionCopy copy;
  copy.records = take_snapshot();
  const int ply = std::min(GameState.ply, HistorySize - 1);
  // Repetitions are looked for back to the last capture or pawn move only.
  copy.first_ply = std::clamp(GameState.last_irreversible - 1, 0, ply);
  // The end iterator is exclusive, hence the + 1: ply 40 with last_irreversible 31 copies plies 30
  // to 40, eleven entries.
  copy.states.assign(StateHistory.begin() + copy.first_ply, StateHistory.begin() + ply + 1);
  copy.keys.assign(KeyHistory.begin() + copy.first_ply, KeyHistory.begin() + ply + 1);
  return copy;
}

void adopt_position(const PositionCopy& copy) {
  Board = copy.records.board;
  PieceList = copy.records.piece_list;
  PawnsPerFile = copy.records.pawns_per_file;
  GameState = copy.records.state;
  std::copy(copy.states.begin(), copy.states.end(), StateHistory.begin() + copy.first_ply);
  std::copy(copy.keys.begin(), copy.keys.end(), KeyHistory.begin() + copy.first_ply);
}

}  // namespace tarvok
