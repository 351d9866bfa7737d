// Tarvok: a Knightmate engine for the console and xboard/WinBoard.
#include <cstdio>
#include <string>

#include "driver/bench_command.h"
#include "driver/bench_positions.h"
#include "driver/game_loop.h"
#include "driver/usage.h"

// The information options and the bench finish before start_up, so neither prints its banner. A
// bench exits with 2 for bad arguments, 1 when run_bench reports failure and 0 otherwise;
// game_loop never returns.
int main(int argc, char** argv) {
  if (tarvok::answer_information_option(argc, argv)) return 0;
  if (tarvok::bench_requested(argc, argv)) {
    tarvok::BenchSettings settings;
    const std::string error = tarvok::read_bench_arguments(argc, argv, settings);
    if (!error.empty()) {
      std::fprintf(stderr, "tarvok: %s\n", error.c_str());
      return 2;
    }
    tarvok::reset_engine(tarvok::bench::BenchSeed);
    return tarvok::run_bench(settings) ? 0 : 1;
  }
  tarvok::start_up(argc, argv);
  tarvok::game_loop();
}
