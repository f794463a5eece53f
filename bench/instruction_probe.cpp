// Fixed scenes for counting instructions (scripts/instructions runs this under callgrind, counting
// only inside the probe* functions) and for ratios timed side by side in one run:
//
//   instruction_probe frame BALLS [FRAMES]        game frames, 20 rows of bricks, BALLS in flight at 35 u/s
//   instruction_probe draw WIDTH HEIGHT [DRAWS]    full-board draws with 500 balls
//   instruction_probe copy WIDTH HEIGHT [DRAWS]    one opaque window-sized copy per draw
//   instruction_probe ratios [ROUNDS]             wall-time ratios: 4000 against 2000 balls, and each
//                                                 full-board draw against the opaque copy
//
// The scenes are seeded, so two runs of one build count the same instructions.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"

using namespace rowfall;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 35.0f;
constexpr int kDrawBalls = 500;

// Counted by callgrind (scripts/instructions toggles collection on them): nothing else in the run is.
[[gnu::noinline]] void probeFrame(rf::Engine& engine) { engine.runFrame(kFrame); }
[[gnu::noinline]] void probeDraw(rf::RenderSystem& render, rf::Painter& painter) { render.draw(painter); }
[[gnu::noinline]] void probeCopy(rf::SurfaceTarget& target) { target.copyOpaqueFrame(); }

struct FrameScene {
    explicit FrameScene(int balls) {
        game.fillBoard(20);
        game.launch(balls, kSpeed);
        game.relaunch(kSpeed);
        for (int i = 0; i < 30; ++i) step();  // past the first bounces
    }
    void step() {
        game.engine.runFrame(kFrame);
        game.relaunch(kSpeed);
    }
    double timed(int frames) {
        const auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) {
            probeFrame(game.engine);
            game.relaunch(kSpeed);
        }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    bench::GameFixture game;
};

struct DrawScene {
    DrawScene(int width, int height)
        : game({float(width), float(height)}, AG::Scenes::Start, bench::Fonts::On),
          target(rf::SurfaceTarget::create(width, height)) {
        if (!target) {
            std::fprintf(stderr, "instruction_probe: no %dx%d target\n", width, height);
            std::exit(1);
        }
        game.fillVisibleBoard();
        game.scatter(kDrawBalls);
        for (int i = 0; i < 60; ++i) game.engine.runFrame(kFrame);  // pick-up glows settle
        painter.emplace(target->renderer());
        render = game.engine.system<rf::RenderSystem>();
        for (int i = 0; i < 5; ++i) render->draw(*painter);  // textures made on first use
        target->copyOpaqueFrame();
    }
    double timedDraws(int n) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) probeDraw(*render, *painter);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    double timedCopies(int n) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) probeCopy(*target);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    bench::GameFixture game;
    std::unique_ptr<rf::SurfaceTarget> target;
    std::optional<rf::Painter> painter;
    rf::RenderSystem* render = nullptr;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int usage() {
    std::fprintf(stderr,
                 "usage: instruction_probe frame BALLS [FRAMES] | draw W H [DRAWS] | copy W H [DRAWS] | ratios "
                 "[ROUNDS]\n");
    return 2;
}

int arg(int argc, char** argv, int i, int fallback) {
    return i < argc ? std::clamp(std::atoi(argv[i]), 1, 100000) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "frame" && argc >= 3) {
        FrameScene scene(arg(argc, argv, 2, 2000));
        scene.timed(arg(argc, argv, 3, 20));
        // Where every ball ended, hashed: a change to the physics that should not change play keeps it.
        std::uint64_t state = 1469598103934665603ull;
        for (Ball* b : scene.game.flying) {
            const rf::Vec3 p = b->object().position();
            const rf::Vec2 v = b->object().get<rf::BallBody>()->velocity();
            for (float f : {p.x, p.y, v.x, v.y}) {
                std::uint32_t bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                state = (state ^ bits) * 1099511628211ull;
            }
        }
        std::printf("balls %zu, state %016llx\n", scene.game.flying.size(), static_cast<unsigned long long>(state));
        return 0;
    }
    if ((mode == "draw" || mode == "copy") && argc >= 4) {
        DrawScene scene(arg(argc, argv, 2, 540), arg(argc, argv, 3, 960));
        const int n = arg(argc, argv, 4, 5);
        mode == "draw" ? scene.timedDraws(n) : scene.timedCopies(n);
        return 0;
    }
    if (mode == "ratios") {
        const int rounds = arg(argc, argv, 2, 9);
        FrameScene small(2000), large(4000);
        std::vector<double> frames;
        for (int r = 0; r < rounds; ++r) frames.push_back(large.timed(10) / small.timed(10));
        std::printf("4000 balls / 2000 balls, frame time: %.2fx (median of %d interleaved rounds)\n", median(frames),
                    rounds);
        for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            DrawScene scene(w, h);
            std::vector<double> draws;
            for (int r = 0; r < rounds; ++r) draws.push_back(scene.timedDraws(5) / scene.timedCopies(5));
            std::printf("%dx%d full board, %d balls / opaque full-window copy: %.2fx\n", w, h, kDrawBalls,
                        median(draws));
        }
        return 0;
    }
    return usage();
}
