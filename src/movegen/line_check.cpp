#include "movegen/line_check.h"

#include <array>

#include "movegen/generate.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/position.h"

namespace tarvok {

namespace {

// The longest line that is checked; a search's lines are shorter.
constexpr int MostChecked = 49;

}  // namespace

LineFacts play_through(int side, std::span<const Move> line) {
  // The generated moves are played, not the line's records, whose other
  // fields may come from that other branch.
  std::array<GameStateBlock, MostChecked> saved;
  std::array<Move, MostChecked> played;
  const int most = static_cast<int>(line.size() < saved.size() ? line.size() : saved.size());
  int legal = 0;
  MoveList moves;
  for (; legal < most; ++legal) {
    const Move& wanted = line[static_cast<std::size_t>(legal)];
    moves.last = -1;
    generate_moves(side, moves);
    int found = -1;
    for (int i = 0; i <= moves.last && found < 0; ++i)
      if (same_squares(moves.moves[i], wanted)) found = i;
    if (found < 0) break;
    played[static_cast<std::size_t>(legal)] = moves.moves[found];
    saved[static_cast<std::size_t>(legal)] = GameState;
    make_move(side, moves.moves[found]);
    side = OpponentOf[side];
  }
  bool mates = false;
  if (legal == static_cast<int>(line.size())) {
    moves.last = -1;
    generate_moves(side, moves);
    mates = moves.last < 0 && square_attacked(side, PieceList[side][0]) != 0;
  }
  for (int i = legal - 1; i >= 0; --i) {
    side = OpponentOf[side];
    unmake_move(side, played[static_cast<std::size_t>(i)]);
    GameState = saved[static_cast<std::size_t>(i)];
  }
  return {legal, mates};
}

}  // namespace tarvok
