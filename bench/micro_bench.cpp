// tarvok-microbench: Google Benchmark timings of the hot operations on a middle-game position.
#include <benchmark/benchmark.h>

#include "driver/bench_positions.h"
#include "bench_run.h"
#include "eval/evaluate.h"
#include "movegen/generate.h"
#include "position/make_move.h"
#include "strong/board/position.h"
#include "strong/hand_eval.h"

namespace {

using namespace tarvok;

// The first middle-game position of the benchmark, prepared as for an engine turn.
int middle_game() {
  const int side = bench::load_position(bench::SearchPositions[2].fen);
  computer_side = side;
  prepare_search();
  return side;
}

void BM_GenerateMoves(benchmark::State& state) {
  const int side = middle_game();
  MoveList list;
  for (auto _ : state) {
    list.last = -1;
    generate_moves(side, list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["moves"] = list.last + 1;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateMoves);

// Every legal move of the position made and taken back, with the GameState copy around it.
void BM_MakeUnmake(benchmark::State& state) {
  const int side = middle_game();
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  for (auto _ : state) {
    for (int i = 0; i <= list.last; ++i) {
      const GameStateBlock saved = GameState;
      make_move(side, list.moves[i]);
      benchmark::DoNotOptimize(GameState);
      unmake_move(side, list.moves[i]);
      GameState = saved;
    }
  }
  state.SetItemsProcessed(state.iterations() * (list.last + 1));
}
BENCHMARK(BM_MakeUnmake);

// evaluate adds its structural terms into the positional sums, so the sums are put back each time.
void BM_Evaluate(benchmark::State& state) {
  const int side = middle_game();
  const GameStateBlock saved = GameState;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate(side));
    GameState = saved;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate);

// The strong style's hand-written evaluation computes everything from its board.
void BM_StrongBoardEvaluate(benchmark::State& state) {
  strong::Position pos;
  if (!pos.set_fen(bench::SearchPositions[2].fen).empty()) {
    state.SkipWithError("the position is rejected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(strong::hand_evaluate(pos));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrongBoardEvaluate);

}  // namespace

BENCHMARK_MAIN();
