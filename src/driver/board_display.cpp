/*
 * Prints the global board as a text grid, rank 8 on top, without changing any state.
 */
#include "driver/board_display.h"

#include <cstdio>

#include "control/settings.h"
#include "position/position.h"

namespace tarvok {

void print_board() {
  if (xboard_mode) return;
  static constexpr char Letters[] = " PNBRQKpnbrqk";
  // Plies 1 and 2 both give move 1, ply 3 gives 2.
  std::printf("Move No:%d\n", (GameState.ply + 1) / 2);
  std::printf("Trans Table = %d Board Hash = %ld\n", GameState.HashA, static_cast<long>(GameState.HashB));
  std::printf("-----------------\n");
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      const SquareRecord& record = Board[rank * 16 + file];
      // Black pieces sit 6 places further on: a black rook is 4 + 6 = 10, the letter r.
      std::printf("|%c", Letters[record.type + (record.color == Black ? 6 : 0)]);
    }
    std::printf("|\n");
    std::printf("-----------------\n");
  }
}

}  // namespace tarvok
