// What a search worker learns about moves for ordering them: killer moves by
// ply, the history of quiet moves by side and squares, the history of a quiet
// move after the moves one and two plies before it, the quiet move that last
// refuted each move, and the history of captures by piece, square and victim.
#pragma once

#include <array>
#include <cstdint>

#include "strong/board/move.h"
#include "strong/board/position.h"
#include "strong/score.h"
#include "strong/see.h"

namespace tarvok::strong {

// A piece by colour and type, 0..11; NoPiece stands for a passed move or none.
inline constexpr int PieceKinds = 12;
inline constexpr int NoPiece = PieceKinds;
inline constexpr int piece_index(int side, int type) { return (side - 1) * 6 + type - 1; }

// [piece][to]: a move's score in one context.
using PieceToHistory = std::array<std::array<std::int16_t, 64>, PieceKinds>;

// Two quiet moves per ply that refuted a sibling position, newest first.
using KillerPair = std::array<Move, 2>;

inline constexpr int HistoryLimit = 16384;

class Histories {
 public:
  // A new game: everything emptied.
  void clear();
  // A new search: no killers; the plain history of the last search counts half.
  void start_search();

  // Records the move (or, with `m` empty, the passed move) of `piece_type` played at `ply` by `side`.
  void note_played(int ply, int side, int piece_type, Move m) {
    played_[static_cast<std::size_t>(ply)] = m ? PlayedMove{piece_index(side, piece_type), m.to()} : PlayedMove{};
  }

  const KillerPair& killers(int ply) const { return killers_[static_cast<std::size_t>(ply)]; }
  // The quiet move that last refuted the move played just before `ply`.
  Move counter_move(int ply) const;

  // The ordering score of a quiet move at `ply`: the plain history plus the two continuation histories.
  int quiet_score(int side, int piece_type, Move m, int ply) const;
  // The history of a capture, for ordering it among captures of the same victim.
  int capture_score(int side, int piece_type, Move m, int victim) const {
    return capture_[static_cast<std::size_t>(piece_index(side, piece_type))][static_cast<std::size_t>(m.to())]
                   [static_cast<std::size_t>(victim)];
  }

  // A quiet move caused a cutoff at `ply`: it gains in every history, becomes
  // a killer and the counter move, and the quiet moves tried before it lose.
  void credit_quiet_cutoff(const Position& pos, int ply, Move best, const Move* quiets, int quiet_count, int depth);
  // A capture gains (bonus > 0) or loses in the capture history.
  void credit_capture(const Position& pos, Move m, int bonus);

 private:
  struct PlayedMove {
    int piece = NoPiece;
    int to = 0;
  };
  const PieceToHistory& continuation(int ply, int back) const;
  PieceToHistory& continuation(int ply, int back) {
    return const_cast<PieceToHistory&>(static_cast<const Histories*>(this)->continuation(ply, back));
  }
  void credit_quiet(int side, int piece_type, Move m, int ply, int bonus);

  std::array<KillerPair, MaxPly + 1> killers_{};
  // [side][from][to], with gravity.
  std::array<std::array<std::array<int, 64>, 64>, 3> butterfly_{};
  // [previous piece][previous to]: the history of the moves after that one.
  std::array<std::array<PieceToHistory, 64>, PieceKinds + 1> continuation_{};
  std::array<std::array<Move, 64>, PieceKinds + 1> counter_{};
  // [piece][to][victim type]
  std::array<std::array<std::array<std::int16_t, 7>, 64>, PieceKinds> capture_{};
  std::array<PlayedMove, MaxPly + 2> played_{};
};

// The step of a history update after a search to `depth`.
int history_bonus(int depth);

}  // namespace tarvok::strong
