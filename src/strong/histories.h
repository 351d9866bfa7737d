// What the strong search learns about moves beyond the killers and the plain
// history (ordering_memory.h): the history of a quiet move after the moves one
// and two plies before it, the quiet move that last refuted each move, and the
// history of captures by piece, square and victim. Each search thread has its own.
#pragma once

#include <array>
#include <cstdint>

#include "control/move.h"
#include "strong/score.h"
#include "strong/table.h"

namespace tarvok::strong {

// A piece by colour and type, 0..11; NoPiece stands for a passed move or none.
inline constexpr int PieceKinds = 12;
inline constexpr int NoPiece = PieceKinds;
inline constexpr int piece_index(int side, int type) { return (side - 1) * 6 + type - 1; }

// [piece][to]: a move's score in one context.
using PieceToHistory = std::array<std::array<std::int16_t, 64>, PieceKinds>;

// The moves played on the current line, by ply, for the continuation histories and the counter moves.
struct PlayedMove {
  int piece = NoPiece;
  int to = 0;  // 64-square numbering
};
extern thread_local constinit std::array<PlayedMove, MaxPly + 2> Played;

// Records the move (or, with `m` null, the passed move) played at `ply`.
void note_played(int ply, int side, const Move* m);

// The continuation history of the move played `back` plies before `ply` (1 or 2):
// how the moves of the node at `ply` fared after it.
const PieceToHistory& continuation(int ply, int back);

// The quiet move that last refuted the move played just before `ply`.
PackedMove counter_move(int ply);

// The ordering score of a quiet move at `ply`: the plain history plus the two continuation histories.
int quiet_score(int side, const Move& m, int ply);

// The history of a capture, for ordering it among captures of the same victim.
int capture_score(int side, const Move& m);

// The step of a history update after a search to `depth`.
int history_bonus(int depth);

// A quiet move caused a cutoff at `ply`: it gains in every history and becomes the counter move,
// and the quiet moves tried before it lose.
void credit_quiet_cutoff(int side, int ply, const Move& best, const Move* quiets, int quiet_count, int depth);

// A capture gains (bonus > 0) or loses in the capture history.
void credit_capture(int side, const Move& m, int bonus);

// A new game: every history emptied.
void clear_histories();

}  // namespace tarvok::strong
