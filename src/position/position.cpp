/*
 * Defines the position's storage and copies it out and back. Snapshots leave out StateHistory and
 * KeyHistory, so they restore a position but not its past.
 */
#include "position/position.h"

#include "position/zobrist.h"

namespace tarvok {

thread_local constinit std::array<SquareRecord, BoardSize> Board{};
thread_local constinit std::array<std::array<int, 16>, 3> PieceList{};
thread_local constinit std::array<std::array<int, 8>, 3> PawnsPerFile{};
thread_local constinit GameStateBlock GameState{};
thread_local constinit std::array<GameStateBlock, HistorySize> StateHistory{};
std::array<Move, HistorySize> move_history{};
SquareRecord EmptySquare{0, -1, 0};

PositionSnapshot take_snapshot() { return {Board, PieceList, PawnsPerFile, GameState}; }

void restore_snapshot(const PositionSnapshot& snapshot) {
  Board = snapshot.board;
  PieceList = snapshot.piece_list;
  PawnsPerFile = snapshot.pawns_per_file;
  GameState = snapshot.state;
  // The 64-bit key is not in the snapshot, so it is refreshed last, after the records are back.
  refresh_position_key();
}

}  // namespace tarvok
