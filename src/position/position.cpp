#include "position/position.h"

namespace tarvok {

std::array<SquareRecord, BoardSize> Board{};
std::array<std::array<int, 16>, 3> PieceList{};
std::array<std::array<int, 8>, 3> PawnsPerFile{};
GameStateBlock GameState{};
std::array<GameStateBlock, HistorySize> StateHistory{};
std::array<Move, HistorySize> move_history{};
SquareRecord EmptySquare{0, -1, 0};

PositionSnapshot take_snapshot() { return {Board, PieceList, PawnsPerFile, GameState}; }

void restore_snapshot(const PositionSnapshot& snapshot) {
  Board = snapshot.board;
  PieceList = snapshot.piece_list;
  PawnsPerFile = snapshot.pawns_per_file;
  GameState = snapshot.state;
}

}  // namespace tarvok
