// Headless play against the clock: the 100 shots of bench/hundred_shots.txt, played by the rowfall
// program beside this benchmark (`--headless --seed 7 --scene Start`), as game seconds per wall
// second. Beside it, in the same run and interleaved with it, the baseline: the same script with
// `--no-save` (headless never draws, so that is drawing and saving off). A slower or busier machine
// changes both figures, not much their ratio.
//
//   headless_play_bench [--runs N] [--script FILE]     medians of N runs of each (default 7)
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_args.h"
#include "bench_stats.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;  // a headless frame

struct Run {
    double wallSeconds = -1.0;
    double gameSeconds = -1.0;
};

/// The script with a dump of the state just before its quit, so the frames it ran can be read.
fs::path withDump(const fs::path& script, const fs::path& dir, const fs::path& dump) {
    std::ifstream in(script);
    std::stringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line == "quit") out << "dump " << dump.string() << "\n";
        out << line << "\n";
    }
    const fs::path copy = dir / "script.txt";
    std::ofstream(copy) << out.str();
    return copy;
}

/// The "frame" field of a state dump, or -1.
long framesIn(const fs::path& dump) {
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto at = text.find("\"frame\":");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 8);
}

Run play(const fs::path& program, const fs::path& script, bool save) {
    const fs::path dir = fs::temp_directory_path() / ("rowfall_play_bench_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "data");
    const fs::path dump = dir / "end.json";
    const std::string prog = program.string(), data = (dir / "data").string(), scr = withDump(script, dir, dump);
    std::vector<std::string> args{prog,    "--headless", "--seed", "7",        "--scene",
                                  "Start", "--data-dir", data,     "--script", scr};
    if (!save) args.push_back("--no-save");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Run r;
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            r.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
            r.gameSeconds = static_cast<double>(framesIn(dump)) * kFrameSeconds;
        }
    }
    fs::remove_all(dir, ec);
    return r;
}

}  // namespace

using rowfall::bench::median;

int main(int argc, char** argv) {
    namespace bench = rowfall::bench;
    int runs = 7;
    fs::path script = fs::path(ROWFALL_SOURCE_DIR) / "bench" / "hundred_shots.txt";
    if (!bench::readOptions(argc, argv, {bench::number("--runs", runs, 1, 1000), bench::text("--script", script)},
                            "headless_play_bench [--runs N] [--script FILE]"))
        return 2;
    const fs::path program = bench::programBeside();
    if (program.empty() || !fs::exists(script)) {
        std::fprintf(stderr, "headless_play_bench: needs the rowfall program beside it and %s\n", script.c_str());
        return 1;
    }
    std::vector<double> played, baseline, ratio;
    double gameSeconds = 0.0;
    for (int i = 0; i < runs; ++i) {
        const Run a = play(program, script, true);
        const Run b = play(program, script, false);
        if (a.wallSeconds <= 0.0 || b.wallSeconds <= 0.0 || a.gameSeconds <= 0.0) {
            std::fprintf(stderr, "headless_play_bench: a run failed\n");
            return 1;
        }
        gameSeconds = a.gameSeconds;
        played.push_back(a.gameSeconds / a.wallSeconds);
        baseline.push_back(b.gameSeconds / b.wallSeconds);
        ratio.push_back(a.wallSeconds / b.wallSeconds);
    }
    std::printf("100 shots, %.0f s of game time, medians of %d interleaved runs:\n", gameSeconds, runs);
    std::printf("  headless play             %8.0f game seconds per wall second\n", median(played));
    std::printf("  baseline (--no-save)      %8.0f game seconds per wall second\n", median(baseline));
    std::printf("  play / baseline wall time %8.2fx\n", median(ratio));
    return 0;
}
