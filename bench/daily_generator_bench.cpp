// The daily level generator: a whole year (GenerateAll, the 366 files of 2020 written into
// "days/" of a temporary data folder). Goal: 100 ms or less in Release. Run with
// --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for the median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "daily/daily_challenge_generator.h"
#include "foundation/utility.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

using namespace rowfall;

namespace {

void BM_GenerateYearOfLevels(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("rowfall-bench-days-" + std::to_string(::getpid()));
    fs::remove_all(root);
    rf::files::setRoot(root);
    rf::log::setEnabled(false);
    DailyChallengeGenerator generator;
    for (auto _ : state) {
        // Into an empty folder, as a first generation is; replacing 366 existing files makes the
        // file system flush each replaced file's data, which is the disk's time, not the generator's.
        if (state.range(0) == 0) {
            state.PauseTiming();
            fs::remove_all(root / DailyChallengeGenerator::kDaysFolder);
            state.ResumeTiming();
        }
        if (!generator.GenerateAll()) state.SkipWithError("a level file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * 366);
    fs::remove_all(root);
}
// Arg 0: into an empty folder (the goal: 100 ms or less); 1: over last run's files.
BENCHMARK(BM_GenerateYearOfLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The parts of one day: building the level in memory, and its JSON text.
void BM_BuildOneLevel(benchmark::State& state) {
    rf::log::setEnabled(false);
    DailyChallengeGenerator generator;
    for (auto _ : state) {
        generator.game = GameSave{};
        generator.game.ballCount = 100;
        generator.game.initialSpawnRowCount = 5;
        generator.game.totalRowCount = 35;
        generator.currentLevel = 100;
        generator.Build();
        benchmark::DoNotOptimize(generator.game.cells.data());
    }
}
BENCHMARK(BM_BuildOneLevel)->Unit(benchmark::kMicrosecond);

void BM_OneLevelToJson(benchmark::State& state) {
    rf::log::setEnabled(false);
    DailyChallengeGenerator generator;
    generator.game.totalRowCount = 35;
    generator.currentLevel = 100;
    generator.Build();
    for (auto _ : state) benchmark::DoNotOptimize(Utility::ToJson(generator.game));
}
BENCHMARK(BM_OneLevelToJson)->Unit(benchmark::kMicrosecond);

void BM_OneLevelText(benchmark::State& state) {
    rf::log::setEnabled(false);
    DailyChallengeGenerator generator;
    generator.game.totalRowCount = 35;
    generator.currentLevel = 100;
    generator.Build();
    for (auto _ : state) benchmark::DoNotOptimize(DailyChallengeGenerator::LevelText(generator.game));
}
BENCHMARK(BM_OneLevelText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
