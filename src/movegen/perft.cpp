/*
 * Counts the leaves of the legal move tree by making and taking back every move, in total or split
 * by root move. Both walks use the global position and leave it as they found it, so each
 * make_move is paired with an unmake_move for the same side and a restored GameState.
 */
#include "movegen/perft.h"

#include "movegen/generate.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/zobrist.h"

namespace tarvok {

std::uint64_t perft(int color, int depth) {
  if (depth <= 0) return 1;
  const KeyPause no_key;  // perft never reads the strong style's key
  MoveList list;
  list.last = -1;
  generate_moves(color, list);
  // The list holds only legal moves, so its length is the leaf count and the last ply need not be
  // played.
  if (depth == 1) return static_cast<std::uint64_t>(list.last + 1);
  std::uint64_t nodes = 0;
  for (int i = 0; i <= list.last; ++i) {
    const GameStateBlock saved = GameState;
    make_move(color, list.moves[i]);
    nodes += perft(OpponentOf[color], depth - 1);
    unmake_move(color, list.moves[i]);
    GameState = saved;
  }
  return nodes;
}

std::string move_text(const Move& move) {
  std::string text;
  // The low three bits give the file and the bits from 4 up the rank: 52 is file 4, rank 3, hence
  // "e4".
  text += static_cast<char>('a' + (move.from & 7));
  text += static_cast<char>('1' + (move.from >> 4));
  text += static_cast<char>('a' + (move.to & 7));
  text += static_cast<char>('1' + (move.to >> 4));
  // Neither 0 (an ordinary move) nor -1 (en passant) adds a letter; 5 picks 'q' and 2 picks 'm'.
  if (move.special > 1) text += " pmbrqk"[move.special];
  return text;
}

std::vector<DivideEntry> divide(int color, int depth) {
  std::vector<DivideEntry> entries;
  MoveList list;
  list.last = -1;
  generate_moves(color, list);
  for (int i = 0; i <= list.last; ++i) {
    const GameStateBlock saved = GameState;
    make_move(color, list.moves[i]);
    // At depth 1 each root move counts 1, because perft returns 1 for depth 0.
    entries.push_back({move_text(list.moves[i]), perft(OpponentOf[color], depth - 1)});
    unmake_move(color, list.moves[i]);
    GameState = saved;
  }
  return entries;
}

}  // namespace tarvok

#include <cstdio>

namespace tarvok {

// For a depth of 1 or more the total equals perft of the same position and depth.
std::uint64_t print_divide(int color, int depth) {
  std::uint64_t total = 0;
  for (const DivideEntry& entry : divide(color, depth)) {
    std::printf("%s: %llu\n", entry.move.c_str(), static_cast<unsigned long long>(entry.nodes));
    total += entry.nodes;
  }
  std::printf("Nodes: %llu\n", static_cast<unsigned long long>(total));
  return total;
}

}  // namespace tarvok
