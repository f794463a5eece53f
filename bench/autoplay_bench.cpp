// The bot's speed: games per second on one core for each strategy, and the speed-up of the same
// batch of games from one worker to J. Every game is the real program, `rowfall --headless
// --autoplay`, found beside this benchmark; build both in Release.
//
// On a shared machine the wall-clock speed-up says as much about the other users as about the
// simulator, so each batch also reports the CPU time its games used per game (user + system,
// trial copies included; the share of system time in brackets). The same CPU time per game at 1
// and at J workers means the games share nothing that makes each of them slower, and
// J x (CPU per game at 1 / CPU per game at J) is the speed-up a free machine gives. "busy" is the
// CPU time over (wall time x workers): below 1 the workers waited, for a core or for something they
// share; "cpu-wait" is the share of the wall time in which some task of the machine waited for a
// core (the kernel's pressure information: the other users' load), "load" the load average.
//
//   autoplay_bench [--games N] [--max-level L] [--jobs J] [--aims K] [--strategies S,S...]
//       defaults: 24 games, level cap 30, every core, 24 aims, random,greedy,careful,human
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "sim/game_runner.h"

using namespace rowfall::sim;
namespace fs = std::filesystem;

namespace {

struct Batch {
    int games = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;  // the games' user + system time, their trial copies included
    double systemSeconds = 0.0;
    double meanLevel = 0.0;
    double cpuWaitShare = 0.0;  // of the wall time, some task of the machine waited for a core
    double load = 0.0;          // the one-minute load average at the end
};

/// User and system seconds of the reaped children so far.
std::pair<double, double> childCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {s(u.ru_utime), s(u.ru_stime)};
}

double load() {
    double one = 0.0;
    return ::getloadavg(&one, 1) == 1 ? one : -1.0;
}

/// Microseconds some task of the machine has waited for a core since boot (the kernel's pressure
/// information), or -1 where the kernel does not give it.
double cpuWaitMicroseconds() {
    std::ifstream in("/proc/pressure/cpu");
    std::string word;
    while (in >> word)
        if (word.rfind("total=", 0) == 0) return std::stod(word.substr(6));
    return -1.0;
}

Batch play(RunConfig config, int jobs) {
    config.jobs = jobs;
    const std::atomic<bool> stop{false};
    Batch b;
    double levels = 0;
    const auto [user0, system0] = childCpuSeconds();
    const double wait0 = cpuWaitMicroseconds();
    const auto t0 = std::chrono::steady_clock::now();
    const RunCounts counts = runGames(
        config, stop, [&](const GameRow& g) { levels += g.finalLevel; }, [](const RunCounts&) {});
    b.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto [user1, system1] = childCpuSeconds();
    b.systemSeconds = system1 - system0;
    b.cpuSeconds = user1 - user0 + b.systemSeconds;
    const double wait1 = cpuWaitMicroseconds();
    b.cpuWaitShare = wait0 >= 0 && wait1 >= 0 ? (wait1 - wait0) / (b.seconds * 1e6) : 0.0;
    b.load = load();
    b.games = counts.done;
    b.meanLevel = b.games > 0 ? levels / b.games : 0.0;
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    int games = 24, maxLevel = 30, aims = 0;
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
        } else if (arg == "--aims" && i + 1 < argc) {
            aims = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--strategies" && i + 1 < argc) {
            strategies = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: autoplay_bench [--games N] [--max-level L] [--jobs J] [--aims K] [--strategies "
                         "S,...]\n");
            return 2;
        }
    }
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path() / "rowfall";
    if (!fs::exists(program, ec)) {
        std::fprintf(stderr, "autoplay_bench: no rowfall program beside this benchmark (%s)\n", program.c_str());
        return 1;
    }
    const fs::path folder = makeWorkDir(fs::temp_directory_path(ec) / "rowfall-autoplay-bench");

    std::printf("%-8s %7s %5s %6s %9s %17s %6s %9s %6s\n", "strategy", "workers", "games", "level", "games/s",
                "cpu/game (system)", "busy", "cpu-wait", "load");
    const auto line = [](const std::string& strategy, int workers, const Batch& b) {
        std::printf("%-8s %7d %5d %6.1f %9.2f %9.3fs (%3.0f%%) %6.2f %8.0f%% %6.1f\n", strategy.c_str(), workers,
                    b.games, b.meanLevel, b.games / b.seconds, b.cpuSeconds / std::max(1, b.games),
                    100.0 * b.systemSeconds / std::max(1e-9, b.cpuSeconds), b.cpuSeconds / (b.seconds * workers),
                    100.0 * b.cpuWaitShare, b.load);
    };
    std::stringstream list(strategies);
    for (std::string strategy; std::getline(list, strategy, ',');) {
        RunConfig config;
        config.program = program;
        config.games = games;
        config.strategy = strategy;
        config.maxLevel = maxLevel;
        config.aims = aims;
        config.workDir = folder / strategy;
        const Batch one = play(config, 1);
        line(strategy, 1, one);
        const Batch all = play(config, jobs);
        line(strategy, jobs, all);
        const double wall = (all.games / all.seconds) / (one.games / one.seconds);
        const double cpu = jobs * (one.cpuSeconds / std::max(1, one.games)) / (all.cpuSeconds / std::max(1, all.games));
        std::printf(
            "%-8s speed-up 1 -> %d workers: %.2f by wall time (%.2f x cores), %.2f by cpu time per game (%.2f x "
            "cores)\n",
            strategy.c_str(), jobs, wall, wall / jobs, cpu, cpu / jobs);
        std::fflush(stdout);
    }
    fs::remove_all(folder, ec);
    return 0;
}
