// Positions for the strong board's tests: random games from a few set-ups
// that between them hold castling, en passant, promotions, pins and crowds.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "strong/board/movegen.h"
#include "strong/board/position.h"

namespace tarvok::strong::testing {

inline const std::vector<std::string>& game_starts() {
  static const std::vector<std::string> starts{
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bm2pmp1/3PM3/1p2P3/2M2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rmb1kr2/p3p2p/2p3mb/1p2Pp2/6pP/PB1q4/1P1P1PPR/RMBQK3 w Qq f6 0 15",
      "6k1/4qm2/8/8/1bB5/4R3/3M4/4K3 w - - 0 1",
      "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBMM1KB1 w - - 0 1",
  };
  return starts;
}

inline std::uint32_t draw(std::mt19937& rng, std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }

// Plays `games` random games of up to `plies` plies from the starts in turn
// and calls visit(position, moves played) at every position on the way.
template <typename Visit>
void walk_random_games(int games, int plies, unsigned seed, Visit visit) {
  std::mt19937 rng(seed);
  for (int game = 0; game < games; ++game) {
    Position pos;
    const auto& starts = game_starts();
    if (!pos.set_fen(starts[static_cast<std::size_t>(game) % starts.size()]).empty()) return;
    std::vector<Move> played;
    for (int ply = 0; ply < plies; ++ply) {
      visit(pos, played);
      MoveList list;
      generate_legal(pos, list);
      if (list.size == 0 || pos.drawn_by_rule()) break;
      const Move m = list.moves[draw(rng, static_cast<std::uint32_t>(list.size))].move;
      pos.do_move(m);
      played.push_back(m);
    }
  }
}

}  // namespace tarvok::strong::testing
