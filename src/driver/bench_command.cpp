#include "driver/bench_command.h"

#include <cstdio>
#include <cstring>

#include "control/clock.h"
#include "control/report.h"
#include "control/search_limits.h"
#include "control/settings.h"
#include "control/style.h"
#include "driver/bench_positions.h"
#include "position/fen.h"
#include "position/position_copy.h"
#include "strong/root_search.h"
#include "strong/strength.h"

namespace tarvok {

void run_bench() {
  const PositionCopy saved_position = copy_position();
  const int saved_side = side_to_move;
  const int saved_game_start = game_start_ply;
  const int saved_stats = show_stats;
  const int saved_depth = max_depth;
  const Millis saved_budget = time_budget;
  const InterfaceClock saved_clock = interface_clock;
  const RootFilter saved_filter = root_filter;
  const Move saved_move = chosen_move;
  const int saved_game_over = game_over;
  const int saved_multipv = strong::MultiPv;
  const int saved_skill = strong::SkillLevel;
  const bool saved_limit = strong::LimitStrength;
  // The bench measures the full strength on one line.
  strong::MultiPv = 1;
  strong::SkillLevel = strong::MaxSkillLevel;
  strong::LimitStrength = false;

  show_stats = 0;
  long long total = 0;
  const Millis start = now_ms();
  int index = 0;
  for (const bench::SearchPosition& position : bench::SearchPositions) {
    ++index;
    const FenResult loaded = load_fen(position.fen);
    if (!loaded.ok) continue;
    side_to_move = loaded.side_to_move;
    game_over = 0;
    strong_new_game();
    interface_clock = InterfaceClock{};
    interface_clock.depth_limit = BenchCommandDepth;
    root_filter = RootFilter{};
    time_budget = DefaultTimeBudget;
    begin_search_limits(now_ms());
    char move[8] = "-";
    if (strong_root_search(side_to_move) == 0) uci_move_text(chosen_move, move);
    total += strong::LastSearch.nodes;
    std::printf("bench %d/%d %-9s %-6s %lld nodes\n", index, static_cast<int>(bench::SearchPositions.size()),
                position.name, move, strong::LastSearch.nodes);
  }
  const Millis took = now_ms() - start;
  std::printf("Nodes searched: %lld\n", total);
  std::printf("Nodes/second: %lld\n", total * 1000 / (took > 0 ? took : 1));

  strong_new_game();
  adopt_position(saved_position);
  side_to_move = saved_side;
  game_start_ply = saved_game_start;
  show_stats = saved_stats;
  max_depth = saved_depth;
  time_budget = saved_budget;
  interface_clock = saved_clock;
  root_filter = saved_filter;
  chosen_move = saved_move;
  game_over = saved_game_over;
  strong::MultiPv = saved_multipv;
  strong::SkillLevel = saved_skill;
  strong::LimitStrength = saved_limit;
}

bool bench_requested(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "bench") == 0; }

}  // namespace tarvok
