// Drawing one frame: the real RenderSystem::draw of the game scene with every cell of the board
// filled, into the headless software target, at 540x960, 1080x1920, 1280x800 and 1280x720, with 0, 500 and 2000 balls
// in flight; and the home screen. Each draw follows one untimed engine frame, as in the game.
//
//   render_bench [--frames N] [--only TEXT] [--png DIR]
//
// --png writes the last frame of each case as DIR/<case>.png, to compare pictures before and after
// a change to the drawing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"

using namespace rowfall;

namespace {

struct Case {
    std::string name;
    int width;
    int height;
    bool home;
    int balls;
};

struct Figures {
    double median;
    double p99;
};

Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : 0.5 * (ms[n / 2 - 1] + ms[n / 2]);
    const std::size_t p99 = std::min(n - 1, std::size_t(double(n) * 0.99));
    return {median, ms[p99]};
}

Figures run(const Case& c, int frames, const std::string& pngDir) {
    const rf::Vec2 screen{float(c.width), float(c.height)};
    bench::GameFixture game(screen, c.home ? AG::Scenes::Launcher : AG::Scenes::Start, bench::Fonts::On);
    if (c.home) {
        for (int i = 0; i < 240; ++i) game.engine.runFrame(1.0f / 60.0f);  // the typed tagline is done
    } else {
        game.fillVisibleBoard();
        game.scatter(c.balls);
        for (int i = 0; i < 60; ++i) game.engine.runFrame(1.0f / 60.0f);  // pick-up glows settle
    }
    auto target = rf::SurfaceTarget::create(c.width, c.height);
    if (!target) {
        std::fprintf(stderr, "render_bench: no %dx%d target\n", c.width, c.height);
        std::exit(1);
    }
    rf::Painter painter(target->renderer());
    auto* render = game.engine.system<rf::RenderSystem>();
    for (int i = 0; i < 5; ++i) render->draw(painter);  // textures made on first use

    std::vector<double> ms;
    ms.reserve(std::size_t(frames));
    for (int i = 0; i < frames; ++i) {
        game.engine.runFrame(1.0f / 60.0f);
        const auto t0 = std::chrono::steady_clock::now();
        render->draw(painter);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (!pngDir.empty()) {
        const std::string path = pngDir + "/" + c.name + ".png";
        if (!rf::savePng(target->renderer(), path))
            std::fprintf(stderr, "render_bench: cannot write %s\n", path.c_str());
    }
    return summarise(std::move(ms));
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 200;
    std::string only, pngDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = std::clamp(std::atoi(argv[++i]), 1, 100000);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--png" && i + 1 < argc) {
            pngDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: render_bench [--frames N] [--only TEXT] [--png DIR]\n");
            return 2;
        }
    }
    const std::vector<Case> cases{
        {"home_540x960", 540, 960, true, 0},
        {"board_540x960_0", 540, 960, false, 0},
        {"board_540x960_500", 540, 960, false, 500},
        {"board_540x960_2000", 540, 960, false, 2000},
        {"home_1080x1920", 1080, 1920, true, 0},
        {"board_1080x1920_0", 1080, 1920, false, 0},
        {"board_1080x1920_500", 1080, 1920, false, 500},
        {"board_1080x1920_2000", 1080, 1920, false, 2000},
        // The landscape windows of handheld PCs: the board framed between side bars.
        {"home_1280x800", 1280, 800, true, 0},
        {"board_1280x800_500", 1280, 800, false, 500},
        {"board_1280x720_500", 1280, 720, false, 500},
    };
    std::printf("%-24s %10s %10s   (%d draws each, ms)\n", "case", "median", "p99", frames);
    for (const Case& c : cases) {
        if (!only.empty() && c.name.find(only) == std::string::npos) continue;
        const Figures f = run(c, frames, pngDir);
        std::printf("%-24s %10.2f %10.2f\n", c.name.c_str(), f.median, f.p99);
        std::fflush(stdout);
    }
    return 0;
}
