// The real game scene "Start", headless: the cost of one whole frame (every hook, physics; drawing
// skipped) with 250 to 4000 balls in flight at 35 u/s on a board of 20 rows of bricks, and the memory
// of a game at level 500 with 500 balls.
#include <benchmark/benchmark.h>

#include "game_fixture.h"

using namespace rowfall;

namespace {

using bench::GameFixture;
using bench::residentKiB;

void BM_GameFrameTwentyRows(benchmark::State& state) {
    GameFixture game;
    game.fillBoard(20);
    game.launch(int(state.range(0)), 35.0f);
    game.relaunch(35.0f);
    game.engine.runFrame(1.0f / 60.0f);
    for (auto _ : state) {
        game.engine.runFrame(1.0f / 60.0f);
        state.PauseTiming();
        game.relaunch(35.0f);
        state.ResumeTiming();
    }
    state.counters["balls"] = double(game.flying.size());
}
BENCHMARK(BM_GameFrameTwentyRows)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_MemoryLevel500With500Balls(benchmark::State& state) {
    for (auto _ : state) {
        GameFixture game;
        game.gm().currentLevel = 500;
        for (int i = 0; i < 499; ++i) game.gm().AddNewBall();
        game.fillBoard(8);
        for (int i = 0; i < 120; ++i) game.engine.runFrame(1.0f / 60.0f);
        state.counters["resident_MiB"] = double(residentKiB()) / 1024.0;
    }
}
BENCHMARK(BM_MemoryLevel500With500Balls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
