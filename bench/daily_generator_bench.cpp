// The daily level generator: a whole year (GenerateAll, the 366 files of 2020 written into
// "days/" of a temporary data folder). Goal: 100 ms or less in Release. Run with
// --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for the median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "daily/daily_challenge_generator.h"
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
        if (!generator.GenerateAll()) state.SkipWithError("a level file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * 366);
    fs::remove_all(root);
}
BENCHMARK(BM_GenerateYearOfLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
