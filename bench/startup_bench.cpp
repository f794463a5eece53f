// Start-up: from nothing to the first frame of the title card "Main", the home screen "Launcher" and
// the game scene "Start", each in a fresh child process so that no cache of an earlier run helps.
//
//   first frame   engine, systems (silent audio), fonts, scene built, one frame run (headless)
//   first draw    the same plus the first drawing into a 540x960 software target
//   process       the rowfall program beside this benchmark, --headless with a one-frame script,
//                 from spawn to exit (dynamic loading, SDL, the scene and quitting included)
//
//   window        with a display ($DISPLAY, a virtual one will do: Xvfb), the program from its spawn
//                 to its first frame in a window (its --dev line "first frame shown") beside the same
//                 headless ("first frame run"), in pairs, and their ratio; then where the window's
//                 start went: the medians of the marks its --dev "start-up" line lists (ms since
//                 the program's own start), after "loading": spawn to that start (the dynamic loader)
//
//   startup_bench [--runs N]     medians of N runs (default 7)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_args.h"
#include "bench_stats.h"
#include "game_fixture.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

using namespace rowfall;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Timing {
    double firstFrame = 0.0;
    double firstDraw = 0.0;
};

/// Runs in the child: a cold start of `scene`.
Timing coldStart(const char* scene, const fs::path& dataDir) {
    const auto t0 = Clock::now();
    rf::files::setRoot(dataDir);
    rf::Settings::resetForRoot();
    rf::rng().seed(5);
    Timing t;
    rf::Engine engine;
    engine.input().setScreenSize({540.0f, 960.0f});
    rowfall::installEngineSystems(engine, false);
    rf::TextSystem text;
    rowfall::registerScenes(engine);
    engine.loadSceneNow(scene);
    engine.runFrame(1.0f / 60.0f);
    t.firstFrame = msSince(t0);
    auto target = rf::SurfaceTarget::create(540, 960);
    if (target) {
        rf::Painter painter(target->renderer());
        if (auto* r = engine.system<rf::RenderSystem>()) r->draw(painter);
    }
    t.firstDraw = msSince(t0);
    return t;
}

Timing inChild(const char* scene) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const fs::path dir = fs::temp_directory_path() / ("rowfall_startup_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const Timing t = coldStart(scene, dir);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        const ssize_t written = ::write(fds[1], &t, sizeof t);
        ::_exit(written == ssize_t(sizeof t) ? 0 : 1);
    }
    ::close(fds[1]);
    Timing t{};
    const ssize_t got = ::read(fds[0], &t, sizeof t);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got != ssize_t(sizeof t)) return {-1.0, -1.0};
    return t;
}

/// The whole program: spawn, one frame of the scene, quit.
double wholeProgram(const fs::path& program, const char* scene) {
    const fs::path dir = fs::temp_directory_path() / ("rowfall_startup_p" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "one-frame.txt";
    std::ofstream(script) << "wait 1\nquit\n";
    const std::string prog = program.string(), data = dir.string(), scr = script.string();
    std::vector<std::string> args{prog, "--headless", "--seed", "5",        "--data-dir",
                                  data, "--scene",    scene,    "--script", scr};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    double ms = -1.0;
    if (::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ms = msSince(t0);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return ms;
}

/// A start of the program: milliseconds from its spawn to its first frame (-1 when it failed), and
/// the marks of its "start-up" line in their order (milliseconds since the program's own start).
struct ProgramStart {
    double ms = -1.0;
    std::vector<std::pair<std::string, double>> marks;
};

/// The marks of a "start-up, ms since the start: video 21.3, window 24.0" line within `log`.
std::vector<std::pair<std::string, double>> marksIn(const std::string& log) {
    constexpr std::string_view kLine = "start-up, ms since the start: ";
    std::vector<std::pair<std::string, double>> marks;
    const std::size_t at = log.find(kLine);
    if (at == std::string::npos) return marks;
    const std::size_t end = log.find('\n', at);
    std::string_view rest = std::string_view(log).substr(at + kLine.size(), end - at - kLine.size());
    while (!rest.empty()) {
        const std::size_t comma = rest.find(", ");
        const std::string_view item = rest.substr(0, comma);
        const std::size_t space = item.rfind(' ');
        if (space != std::string_view::npos)
            marks.emplace_back(std::string(item.substr(0, space)),
                               std::atof(std::string(item.substr(space + 1)).c_str()));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
    }
    return marks;
}

/// The program with --dev on the home screen for one frame, windowed or not, timed from its spawn
/// to the moment its "first frame run" (headless) or "first frame shown" line arrives.
ProgramStart firstFrameOf(const fs::path& program, bool windowed) {
    const fs::path dir = fs::temp_directory_path() / ("rowfall_startup_w" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "one-frame.txt") << "wait 1\nquit\n";
    const std::string prog = program.string(), data = dir.string(), scr = (dir / "one-frame.txt").string();
    std::vector<std::string> args{prog,       "--dev",      "--seed", "5",        "--scene",
                                  "Launcher", "--data-dir", data,     "--script", scr};
    if (!windowed) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    double ms = -1.0;
    ProgramStart start;
    if (::pipe(fds) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const auto t0 = Clock::now();
        pid_t pid = 0;
        const bool spawned = ::posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned) {
            const char* marker = windowed ? "first frame shown " : "first frame run ";
            std::string pending;
            char buf[4096];
            for (ssize_t n; ms < 0.0 && (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
                pending.append(buf, static_cast<std::size_t>(n));
                if (pending.find(marker) != std::string::npos) ms = msSince(t0);
            }
            while (::read(fds[0], buf, sizeof buf) > 0) {
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1.0;
            start.marks = marksIn(pending);
        }
        ::close(fds[0]);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    start.ms = ms;
    return start;
}

}  // namespace

using rowfall::bench::median;

int main(int argc, char** argv) {
    namespace bench = rowfall::bench;
    int runs = 7;
    if (!bench::readOptions(argc, argv, {bench::number("--runs", runs, 1, 1000)}, "startup_bench [--runs N]")) return 2;
    const fs::path program = bench::programBeside();
    const bool haveProgram = !program.empty();
    std::printf("%-10s %14s %14s %14s   (ms, medians of %d runs)\n", "scene", "first frame", "first draw", "process",
                runs);
    for (const char* scene : {"Main", "Launcher", "Start"}) {
        std::vector<double> frame, draw, process;
        for (int i = 0; i < runs; ++i) {
            const Timing t = inChild(scene);
            frame.push_back(t.firstFrame);
            draw.push_back(t.firstDraw);
            if (haveProgram) process.push_back(wholeProgram(program, scene));
        }
        std::printf("%-10s %14.1f %14.1f %14.1f\n", scene, median(frame), median(draw), median(process));
        std::fflush(stdout);
    }
    if (haveProgram && std::getenv("DISPLAY") != nullptr) {
        std::vector<double> shown, run, ratio;
        // Each mark's times in the window, "loading" (spawn to the program's own start) first.
        std::vector<std::pair<std::string, std::vector<double>>> marks{{"loading", {}}};
        for (int i = 0; i < runs; ++i) {
            const ProgramStart h = firstFrameOf(program, false), w = firstFrameOf(program, true);
            if (h.ms <= 0.0 || w.ms <= 0.0) continue;
            run.push_back(h.ms);
            shown.push_back(w.ms);
            ratio.push_back(w.ms / h.ms);
            for (const auto& [name, ms] : w.marks) {
                auto it = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.first == name; });
                if (it == marks.end()) it = marks.insert(marks.end(), {name, {}});
                it->second.push_back(ms);
                if (name == "shown") marks.front().second.push_back(w.ms - ms);
            }
        }
        std::printf("in a window, ms since the program's start (medians):");
        for (const auto& [name, times] : marks)
            std::printf("%s %s %.1f", name == "loading" ? "" : ",", name.c_str(), median(times));
        std::printf("\n");
        std::printf(
            "home screen, program start to first frame: in a window %.1f ms, headless %.1f ms; window / "
            "headless %.2fx (medians of %zu pairs)\n",
            median(shown), median(run), median(ratio), ratio.size());
    }
    return 0;
}
