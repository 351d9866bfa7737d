// Tarvok: a Knightmate engine for the console and xboard/WinBoard.
#include "driver/bench_command.h"
#include "driver/bench_positions.h"
#include "driver/game_loop.h"
#include "driver/usage.h"

int main(int argc, char** argv) {
  if (tarvok::answer_information_option(argc, argv)) return 0;
  if (tarvok::bench_requested(argc, argv)) {
    tarvok::reset_engine(tarvok::bench::BenchSeed);
    tarvok::run_bench();
    return 0;
  }
  tarvok::start_up(argc, argv);
  tarvok::game_loop();
}
