// The bot's speed: games per second on one core for each strategy, and the speed-up of the same
// batch of games from one worker to every core. Every game is the real program,
// `rowfall --headless --autoplay`, found beside this benchmark; build both in Release.
//
//   autoplay_bench [--games N] [--max-level L] [--jobs J] [--strategies S,S...]
//       defaults: 24 games, level cap 30, every core, random,greedy,careful,human
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "sim/game_runner.h"

using namespace rowfall::sim;
namespace fs = std::filesystem;

namespace {

struct Batch {
    int games = 0;
    double seconds = 0.0;
    double meanLevel = 0.0;
};

Batch play(RunConfig config, int jobs) {
    config.jobs = jobs;
    const std::atomic<bool> stop{false};
    Batch b;
    double levels = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const RunCounts counts = runGames(
        config, stop, [&](const GameRow& g) { levels += g.finalLevel; }, [](const RunCounts&) {});
    b.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    b.games = counts.done;
    b.meanLevel = b.games > 0 ? levels / b.games : 0.0;
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    int games = 24, maxLevel = 30;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string strategies = "random,greedy,careful,human";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--games" && i + 1 < argc) {
            games = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--max-level" && i + 1 < argc) {
            maxLevel = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--strategies" && i + 1 < argc) {
            strategies = argv[++i];
        } else {
            std::fprintf(stderr, "usage: autoplay_bench [--games N] [--max-level L] [--jobs J] [--strategies S,...]\n");
            return 2;
        }
    }
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path() / "rowfall";
    if (!fs::exists(program, ec)) {
        std::fprintf(stderr, "autoplay_bench: no rowfall program beside this benchmark (%s)\n", program.c_str());
        return 1;
    }
    char folder[] = "/tmp/rowfall-autoplay-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;

    std::printf("%-9s %6s %9s %12s %14s %14s %9s\n", "strategy", "games", "level", "games/s 1", "games/s all",
                "speed-up", "cores");
    std::stringstream list(strategies);
    for (std::string strategy; std::getline(list, strategy, ',');) {
        RunConfig config;
        config.program = program;
        config.games = games;
        config.strategy = strategy;
        config.maxLevel = maxLevel;
        config.workDir = fs::path(folder) / strategy;
        const Batch one = play(config, 1);
        const Batch all = play(config, jobs);
        const double r1 = one.games / one.seconds, rn = all.games / all.seconds;
        std::printf("%-9s %6d %9.1f %12.2f %14.2f %8.2f (%.2f x cores) %3d\n", strategy.c_str(), one.games,
                    one.meanLevel, r1, rn, rn / r1, rn / r1 / jobs, jobs);
        std::fflush(stdout);
    }
    fs::remove_all(folder, ec);
    return 0;
}
