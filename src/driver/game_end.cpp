#include "driver/game_end.h"

#include <cstdio>

#include "control/settings.h"
#include "control/style.h"
#include "driver/strong_play.h"
#include "eval/evaluate.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/position.h"

namespace tarvok {

namespace {
// The interface ends the game only on a result line.
void write_result(const char* result) {
  if (xboard_mode) std::printf("%s\n", result);
}

void end_game() {
  game_over = 1;
  force_mode = 1;
}

// Two positions are the same for a draw claim when the pieces, the castling
// rights and a pending en-passant capture are: both position keys and the
// rights are compared, where the search's repetition test looks at one key.
bool same_position_for_claim(const GameStateBlock& a, const GameStateBlock& b) {
  return a.HashA == b.HashA && a.HashB == b.HashB && a.castle_short == b.castle_short &&
         a.castle_long == b.castle_long && (a.ep_square > 0) == (b.ep_square > 0) &&
         (a.ep_square <= 0 || a.ep_square == b.ep_square);
}

}  // namespace

int claimable_repetitions(int side) {
  if (play_style == Style::Strong) {
    // The strong board replays the game; where it could not (a position set up
    // by other means, a game beyond the history), the record's count stands.
    const strong::Position pos = game_position(side);
    if (pos.game_ply() == GameState.ply - game_start_ply) return pos.occurrences();
  }
  return count_repetitions([](const GameStateBlock& earlier) { return same_position_for_claim(earlier, GameState); });
}

const char* game_end_here(int side, bool& mated) {
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  mated = false;
  if (list.last < 0) {
    mated = square_attacked(side, PieceList[side][0]) != 0;
    return mated ? "checkmate" : "stalemate";
  }
  if (!draw_claim_enabled) return nullptr;
  if (GameState.ply - GameState.last_irreversible >= 100) return "50-move rule";
  if (GameState.ply >= GameState.last_irreversible && claimable_repetitions(side) > 2) return "3-fold repetition";
  return nullptr;
}

// A claim after a mate or a stalemate keeps its lines, but its "draw" is not
// written to xboard once the result is out: xboard reads it as an offer of a
// draw, which would then stand against the result. The strong style claims
// nothing once the game has ended on the board.
void check_game_end(int mover) {
  const int s = OpponentOf[mover];
  MoveList list;
  list.last = -1;
  generate_moves(s, list);
  const bool ended_on_board = list.last < 0;
  if (ended_on_board) {
    if (square_attacked(s, PieceList[s][0])) {
      std::printf("computer mates\n");
      write_result(mover == White ? "1-0 {White mates}" : "0-1 {Black mates}");
    } else {
      if (draw_claim_enabled) std::printf("draw\n");
      write_result("1/2-1/2 {Stalemate}");
    }
    end_game();
    if (play_style == Style::Strong) return;
  }
  if (!draw_claim_enabled) return;
  const auto claim = [&](const char* claim_line, const char* result) {
    std::printf("%s\n", claim_line);
    if (ended_on_board) {
      if (!xboard_mode) std::printf("draw\n");
    } else {
      std::printf("draw\n");
      write_result(result);
    }
    end_game();
  };
  if (GameState.ply - GameState.last_irreversible >= 100) {
    claim("Claim a draw! - 50 moves rule", "1/2-1/2 {50 move rule}");
    return;
  }
  if (GameState.ply >= GameState.last_irreversible && claimable_repetitions(s) > 2)
    claim("Claim a draw! - 3 fold repetition", "1/2-1/2 {3-fold repetition}");
}

}  // namespace tarvok
