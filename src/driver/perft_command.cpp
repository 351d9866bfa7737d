/*
 * Splits a legal move count by root move, printing each share and then the sum. The strong style
 * plays every root move on its own copy of the game's position and counts the tree below it; other
 * styles take the finished split from divide.
 */
#include "driver/perft_command.h"

#include <cstdint>
#include <cstdio>

#include "control/settings.h"
#include "control/style.h"
#include "driver/strong_play.h"
#include "movegen/perft.h"
#include "strong/board/movegen.h"

namespace tarvok {

void perft_command(int depth) {
  std::uint64_t total = 0;
  if (play_style == Style::Strong) {
    strong::Position pos = game_position(side_to_move);
    strong::MoveList list;
    strong::generate_legal(pos, list);
    for (int i = 0; i < list.size; ++i) {
      const strong::Move m = list.moves[static_cast<std::size_t>(i)].move;
      pos.do_move(m);
      // The root move has used one ply, so depth 1 asks for depth 0 here.
      const std::uint64_t nodes = strong::perft(pos, depth - 1);
      pos.undo_move(m);
      total += nodes;
      std::printf("%s: %llu\n", strong::move_text(m).c_str(), static_cast<unsigned long long>(nodes));
    }
  } else {
    for (const DivideEntry& entry : divide(side_to_move, depth)) {
      total += entry.nodes;
      std::printf("%s: %llu\n", entry.move.c_str(), static_cast<unsigned long long>(entry.nodes));
    }
  }
  std::printf("\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
}

}  // namespace tarvok
