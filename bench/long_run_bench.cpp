// A long run, not part of the test suite: the real program's frame loop, headless, plays a few
// million frames of the game scene with shots at changing angles; every game over is followed by
// a fresh game (as "try again" does), so scenes, balls, bricks, saves and windows come and go all
// the time. Prints the memory in use after the first game started and at the end; it must stay
// flat. Exits 1 if the end is more than a quarter above the start.
//
//   build/bench/long_run_bench [FRAMES]     default 3,000,000 frames (about 14 hours of play)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "foundation/ag.h"
#include "game_fixture.h"
#include "platform/log/log.h"
#include "round/gm.h"

using namespace rowfall;

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 3'000'000L;
    char folder[] = "/tmp/rowfall-long-run-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 2;

    // Warnings are counted, not printed: a million lines would be the cost measured.
    long warnings = 0;
    rf::log::setCapture([&](rf::log::Level level, std::string_view) {
        if (level != rf::log::Level::Info) ++warnings;
    });

    AppOptions options;
    options.headless = true;
    options.seed = 11;
    options.dataDir = folder;
    options.scene = AG::Scenes::Start;
    App app(options);
    app.engine().loadSceneNow(AG::Scenes::Start);

    const rf::Vec2 screen = app.windowSize();
    const float aimFrom = screen.y - 700.0f;  // window pixels from the top, as a player's drag
    const float xs[] = {150.0f, 390.0f, 220.0f, 330.0f, 100.0f, 440.0f, 270.0f};
    long games = 1;
    long shots = 0;
    long overFrames = 0;
    long startKiB = -1;
    const auto began = std::chrono::steady_clock::now();

    for (long frame = 0; frame < frames; ++frame) {
        rf::Input& in = app.input();
        in.beginFrame();
        GM* gm = GM::getInstance();
        // One shot every 150 frames: press, two moves, release (the aim needs a drag).
        const long phase = frame % 150;
        if (gm && gm->state == GameState::RUNNING) {
            const rf::Vec2 from{270.0f, aimFrom};
            const rf::Vec2 to{xs[shots % 7], screen.y - 420.0f};
            if (phase == 0) in.pointerDown(from);
            if (phase == 1) in.pointerMove(from + (to - from) * 0.5f);
            if (phase == 2) in.pointerMove(to);
            if (phase == 3) {
                in.pointerUp(to);
                ++shots;
            }
        }
        // A lost game: after a few seconds of its windows, a fresh one.
        overFrames = gm && gm->state == GameState::GAMEOVER ? overFrames + 1 : 0;
        if (overFrames > 600) {
            app.engine().loadScene(AG::Scenes::Start);
            overFrames = 0;
            ++games;
        }
        app.runFrame();
        if (frame == 20'000) startKiB = bench::residentKiB();
    }

    const long endKiB = bench::residentKiB();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("frames %ld, games %ld, shots %ld, warnings %ld, %.0f frames/s\n", frames, games, shots, warnings,
                double(frames) / seconds);
    std::printf("resident memory: %ld KiB after the first game started (frame 20,000), %ld KiB at the end\n", startKiB,
                endKiB);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const bool flat = startKiB > 0 && endKiB <= startKiB + startKiB / 4;
    std::printf("%s\n", flat ? "flat" : "GREW");
    return flat ? 0 : 1;
}
