// The long run: the real game scene headless, played by a simple player for millions of frames (a
// volley whenever the balls are home, "Collect" when a volley takes too long, a new game after each
// game over). Reports the heap in use,
// the resident memory and the mean frame time over a window of frames at the start and at the end,
// which should match: nothing may grow or slow down with the length of a session.
//
//   long_run_bench [--frames N] [--window N]      defaults 3,000,000 and 100,000
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "game_fixture.h"
#include "platform/ui/ui_system.h"

using namespace rowfall;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    std::uint64_t frame = 0;
    double frameMicros = 0.0;
    double heapMiB = 0.0;
    double residentMiB = 0.0;
};

/// Heap in use, big blocks (mapped on their own) included.
double heapInUseMiB() {
    const struct mallinfo2 m = ::mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

/// Aims and fires a volley whenever the round is over; starts again after a game over.
class Player {
  public:
    explicit Player(bench::GameFixture& game) : game_(game) {}

    void frame() {
        rf::Input& in = game_.engine.input();
        in.beginFrame();
        GM* gm = GM::getInstance();
        if (dragFrame_ > 0) {
            drag(in);
        } else if (collectAt_) {
            in.pointerUp(*collectAt_);
            collectAt_.reset();
        } else if (gm && gm->state == GameState::RUNNING && !gm->isCurrentRoundFinished && ++flying_ > kPatience) {
            // A ball caught bouncing level for ever: call the volley home, as a player would.
            flying_ = 0;
            std::string error;
            collectAt_ = rf::UiSystem::of(game_.engine).clickPoint("CircuitBreaker", error);
            if (collectAt_) in.pointerDown(*collectAt_);
        } else if (gm && gm->state == GameState::GAMEOVER) {
            if (!reloading_) {
                game_.engine.loadScene(AG::Scenes::Start);
                ++games_;
            }
            reloading_ = true;
        } else if (gm && gm->state == GameState::RUNNING && gm->isFireFinished && gm->isCurrentRoundFinished) {
            reloading_ = false;
            flying_ = 0;
            if (++idle_ > 20) {  // let the board settle after its slide
                idle_ = 0;
                dragFrame_ = 1;
                aimX_ = 100.0f + float((shots_++ * 37) % 340);
                drag(in);
            }
        }
        game_.engine.runFrame(1.0f / 60.0f);
    }
    [[nodiscard]] int shots() const { return shots_; }
    [[nodiscard]] int games() const { return games_; }

  private:
    // Window pixels with y down, as a person sees the screen, to the engine's y-up pixels.
    rf::Vec2 at(float x, float y) const { return {x, game_.engine.input().screenSize().y - y}; }
    void drag(rf::Input& in) {
        constexpr int kSteps = 8;
        const rf::Vec2 from = at(270.0f, 600.0f), to = at(aimX_, 300.0f);
        if (dragFrame_ == 1) {
            in.pointerDown(from);
        } else if (dragFrame_ <= kSteps + 1) {
            in.pointerMove(from + (to - from) * (float(dragFrame_ - 1) / float(kSteps)));
        } else {
            in.pointerUp(to);
            dragFrame_ = 0;
            return;
        }
        ++dragFrame_;
    }

    static constexpr int kPatience = 20 * 60;  // frames a volley may take before it is called home

    bench::GameFixture& game_;
    std::optional<rf::Vec2> collectAt_;
    int flying_ = 0;
    int dragFrame_ = 0;
    int idle_ = 0;
    int shots_ = 0;
    int games_ = 1;
    float aimX_ = 270.0f;
    bool reloading_ = false;
};

Sample measure(Player& player, std::uint64_t& frame, std::uint64_t window) {
    const auto t0 = Clock::now();
    for (std::uint64_t i = 0; i < window; ++i, ++frame) player.frame();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return {frame, us / double(window), heapInUseMiB(), double(bench::residentKiB()) / 1024.0};
}

void print(const char* when, const Sample& s) {
    char timing[32] = "";
    if (s.frameMicros > 0.0) std::snprintf(timing, sizeof timing, "%8.2f us/frame", s.frameMicros);
    std::printf("%-6s frame %9llu   %16s   heap %7.2f MiB   resident %7.2f MiB\n", when,
                static_cast<unsigned long long>(s.frame), timing, s.heapMiB, s.residentMiB);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t frames = 3'000'000, window = 100'000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--window" && i + 1 < argc) {
            window = std::max<std::uint64_t>(1, std::strtoull(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: long_run_bench [--frames N] [--window N]\n");
            return 2;
        }
    }
    frames = std::max(frames, 2 * window);
    bench::GameFixture game;
    Player player(game);
    std::uint64_t frame = 0;
    for (int i = 0; i < 600; ++i, ++frame) player.frame();  // the first shots out of the way
    print("start", measure(player, frame, window));
    const std::uint64_t report = std::max<std::uint64_t>(window, frames / 10);
    while (frame + window < frames) {
        const std::uint64_t until = std::min(frames - window, frame + report);
        while (frame < until) {
            player.frame();
            ++frame;
        }
        if (frame + window < frames) print("...", {frame, 0.0, heapInUseMiB(), double(bench::residentKiB()) / 1024.0});
    }
    print("end", measure(player, frame, window));
    const GM* gm = GM::getInstance();
    std::printf("shots %d, games %d, level now %d\n", player.shots(), player.games(), gm ? gm->currentLevel : -1);
    return 0;
}
