// The real game scene "Start", headless: the cost of one whole frame (every hook, physics; drawing
// skipped) with 1000 balls in flight at 35 u/s on a board of 20 rows of bricks, and the memory of a
// game at level 500 with 500 balls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "round/ball.h"
#include "round/gm.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;

struct GameFixture {
    GameFixture() {
        dir = fs::temp_directory_path() / ("rowfall_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        rf::files::setRoot(dir);
        rf::Settings::resetForRoot();
        rf::rng().seed(5);
        GM::resetStatics();
        engine.input().setScreenSize({540.0f, 960.0f});
        rowfall::installEngineSystems(engine, false);
        rowfall::registerScenes(engine);
        engine.loadSceneNow(AG::Scenes::Start);
        engine.runFrame(1.0f / 60.0f);  // the first frame fills the board
    }
    ~GameFixture() {
        GM::resetStatics();
        fs::remove_all(dir);
    }
    GM& gm() { return *GM::getInstance(); }

    /// Bricks with huge counters in every other cell of `rows` rows, so balls bounce between them.
    void fillBoard(int rows) {
        for (int r = 0; r < rows; ++r) {
            gm().rowTargetCount = 0;
            for (int c = (r % 2); c < gm().columnCount; c += 2) {
                if (gm().objectAt(r, c)) continue;
                CellData cell;
                cell.entity = AG::Entity::Target;
                cell.type = AG::Hazards::Square;
                cell.score = 1000000;
                cell.row = r;
                cell.column = c;
                gm().initiateOneCell(&cell, rf::Color::hex(0x4FD1FF));
            }
        }
    }

    /// `n` balls from the pool, flying at `speed` from random free points of the board.
    void launch(int n, float speed) {
        gm().shot.speed = speed;
        GM::BallPool->Enlarge(n);
        const rf::Vec3 origin = gm().cellPosition(0, 0);
        for (int i = 0; i < n; ++i) {
            Ball* b = GM::BallPool->Pop();
            if (!b) break;
            rf::SceneObject& o = b->object();
            o.setActive(true);
            const int row = rf::rng().range(0, 20), col = rf::rng().range(0, gm().columnCount);
            const int freeCol = (row + col) % 2 == 0 ? (col + 1) % gm().columnCount : col;
            o.setPosition({origin.x + float(freeCol), origin.y + float(row), 0.0f});
            b->isStopped = false;
            b->isCollected = false;
            const float angle = rf::rng().range(20.0f, 160.0f);
            o.get<rf::BallBody>()->setVelocity(rf::rotated({speed, 0.0f}, angle));
            o.get<rf::BallBody>()->setKinematic(false);
            flying.push_back(b);
        }
    }

    /// Sends landed balls back up, so the count in flight stays the same.
    void relaunch(float speed) {
        // The game puts the shared speed back to 15 (every new ball does); the bench keeps it up.
        gm().shot.speed = speed;
        for (Ball* b : flying) {
            if (!b->isStopped) continue;
            b->isStopped = false;
            b->isCollected = false;
            b->isMoveToPosition = false;
            auto* body = b->object().get<rf::BallBody>();
            body->setKinematic(false);
            body->setColliderEnabled(true);
            body->setVelocity(rf::rotated({gm().shot.speed, 0.0f}, rf::rng().range(30.0f, 150.0f)));
        }
    }

    fs::path dir;
    rf::Engine engine;
    std::vector<Ball*> flying;
};

void BM_GameFrame1000BallsTwentyRows(benchmark::State& state) {
    GameFixture game;
    game.fillBoard(20);
    game.launch(1000, 35.0f);
    game.relaunch(35.0f);
    game.engine.runFrame(1.0f / 60.0f);
    for (auto _ : state) {
        game.engine.runFrame(1.0f / 60.0f);
        state.PauseTiming();
        game.relaunch(35.0f);
        state.ResumeTiming();
    }
    state.counters["balls"] = double(game.flying.size());
}
BENCHMARK(BM_GameFrame1000BallsTwentyRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void BM_MemoryLevel500With500Balls(benchmark::State& state) {
    for (auto _ : state) {
        GameFixture game;
        game.gm().currentLevel = 500;
        for (int i = 0; i < 499; ++i) game.gm().AddNewBall();
        game.fillBoard(8);
        for (int i = 0; i < 120; ++i) game.engine.runFrame(1.0f / 60.0f);
        state.counters["resident_MiB"] = double(residentKiB()) / 1024.0;
    }
}
BENCHMARK(BM_MemoryLevel500With500Balls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
