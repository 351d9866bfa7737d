#include "driver/bench_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "control/clock.h"
#include "driver/bench_positions.h"
#include "strong/engine.h"

namespace tarvok {

void run_bench() {
  strong::Engine engine;
  std::string error;
  engine.table().resize(strong::DefaultTableMb, error);  // allocated and touched before the clock runs
  long long total = 0;
  Millis searching = 0;
  int index = 0;
  for (const bench::SearchPosition& position : bench::SearchPositions) {
    ++index;
    strong::SearchRequest request;
    if (!request.position.set_fen(position.fen).empty()) continue;
    request.limits.depth = BenchCommandDepth;
    engine.new_game();
    const Millis start = now_ms();
    request.limits.start_ms = start;
    const strong::SearchResult result = engine.search(request);
    searching += now_ms() - start;
    total += result.nodes;
    std::printf("bench %d/%d %-9s %-6s %lld nodes\n", index, static_cast<int>(bench::SearchPositions.size()),
                position.name, result.has_move ? strong::move_text(result.best).c_str() : "-", result.nodes);
  }
  std::printf("Nodes searched: %lld\n", total);
  std::printf("Nodes/second: %lld\n", total * 1000 / (searching > 0 ? searching : 1));
}

bool bench_requested(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "bench") == 0; }

}  // namespace tarvok
