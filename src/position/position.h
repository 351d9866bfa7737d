// The one global position: board, piece lists, pawn counts, the GameState block
// and the per-ply history of GameState snapshots and played moves.
#pragma once

#include <array>

#include "control/move.h"
#include "control/types.h"

namespace tarvok {

struct SquareRecord {
  int type;   // PieceType
  int slot;   // index into the owner's PieceList row, -1 on an empty square
  int color;  // Color, 0 on an empty square
};

inline bool operator==(const SquareRecord& a, const SquareRecord& b) {
  return a.type == b.type && a.slot == b.slot && a.color == b.color;
}

// Seventeen consecutive ints, copied as a whole for snapshots and restores.
struct GameStateBlock {
  std::array<int, 3> castle_short;
  std::array<int, 3> castle_long;
  int ep_square;          // square of the pawn that has just double-stepped; -1 (or 0) for none
  int last_irreversible;  // ply right after the last capture or pawn move
  int ply;
  int HashA;
  int HashB;
  std::array<int, 3> material;
  std::array<int, 3> positional;
};
static_assert(sizeof(GameStateBlock) == 17 * sizeof(int));

inline bool operator==(const GameStateBlock& a, const GameStateBlock& b) {
  return a.castle_short == b.castle_short && a.castle_long == b.castle_long &&
         a.ep_square == b.ep_square && a.last_irreversible == b.last_irreversible &&
         a.ply == b.ply && a.HashA == b.HashA && a.HashB == b.HashB &&
         a.material == b.material && a.positional == b.positional;
}

// Plies held by StateHistory and move_history. A game needs a capture or a pawn
// move every hundred plies under the fifty-move rule, so one this long is out
// of reach in practice; the two tables take about 0.8 MB together.
inline constexpr int HistorySize = 8000;
inline constexpr int HashModulus = 2000000;

// The position's records are per thread: the game's position is the main
// thread's, and each search thread works on its own copy of it.
extern thread_local constinit std::array<SquareRecord, BoardSize> Board;
extern thread_local constinit std::array<std::array<int, 16>, 3> PieceList;
extern thread_local constinit std::array<std::array<int, 8>, 3> PawnsPerFile;
extern thread_local constinit GameStateBlock GameState;
extern thread_local constinit std::array<GameStateBlock, HistorySize> StateHistory;
// move_history[p]: the move played from the position whose ply was p.
extern std::array<Move, HistorySize> move_history;
extern SquareRecord EmptySquare;

// How many positions of the side to move since the last irreversible move,
// the current one's record included, `same` takes for the current position.
// Plies past the end of the history were never recorded; the newest of them
// is the current position itself.
template <typename Same>
int count_repetitions(Same same) {
  int count = 0;
  for (int p = GameState.ply; p >= GameState.last_irreversible; p -= 2) {
    if (p >= HistorySize) {
      if (p == GameState.ply) ++count;
      continue;
    }
    if (same(StateHistory[p])) ++count;
  }
  return count;
}

// A copy of every record of the position, for tests and tools that must check
// that an operation left the position exactly as it found it.
struct PositionSnapshot {
  std::array<SquareRecord, BoardSize> board;
  std::array<std::array<int, 16>, 3> piece_list;
  std::array<std::array<int, 8>, 3> pawns_per_file;
  GameStateBlock state;
  bool operator==(const PositionSnapshot&) const = default;
};
PositionSnapshot take_snapshot();
void restore_snapshot(const PositionSnapshot& snapshot);

}  // namespace tarvok
