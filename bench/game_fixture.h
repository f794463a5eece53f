#pragma once
// The real game scene "Start" (or any other scene) on a headless engine, with helpers to fill the
// board and put balls in flight; shared by the benchmarks.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/text.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "round/ball.h"
#include "round/gm.h"
#include "scenes/scenes.h"

namespace rowfall::bench {

namespace fs = std::filesystem;

/// Resident memory of this process in KiB, or -1.
inline long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

/// Whether the fixture's run has fonts: a drawing benchmark needs them (its labels and brick
/// numbers are drawn), a frame benchmark leaves them out as the headless game does.
enum class Fonts { Off, On };

struct GameFixture {
    explicit GameFixture(rf::Vec2 screen = {540.0f, 960.0f}, const char* scene = AG::Scenes::Start,
                         Fonts fonts = Fonts::Off) {
        dir = fs::temp_directory_path() /
              ("rowfall_bench_" + std::to_string(::getpid()) + "_" + std::to_string(instanceCounter()++));
        fs::create_directories(dir);
        rf::files::setRoot(dir);
        rf::Settings::resetForRoot();
        rf::rng().seed(5);
        // The engine binds a run of its own; the fonts must belong to that run to be found.
        if (fonts == Fonts::On) text = std::make_unique<rf::TextSystem>();
        engine.input().setScreenSize(screen);
        rowfall::installEngineSystems(engine, false);
        rowfall::registerScenes(engine);
        engine.loadSceneNow(scene);
        engine.runFrame(1.0f / 60.0f);  // the first frame fills the board
    }
    ~GameFixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    GM& gm() { return *GM::getInstance(); }

    /// Bricks with huge counters in every other cell of `rows` rows, so balls bounce between them.
    void fillBoard(int rows) {
        for (int r = 0; r < rows; ++r) {
            gm().rowTargetCount = 0;
            for (int c = (r % 2); c < gm().columnCount(); c += 2) {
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

    /// Every cell of the rows on screen: bricks of every shape with two- and three-digit counters
    /// in the row colours, and a pick-up of each kind here and there.
    void fillVisibleBoard() {
        static const char* const kShapes[] = {AG::Hazards::Square,    AG::Features::Circular, AG::Hazards::Triangle,
                                              AG::Hazards::LTriangle, AG::Hazards::RTriangle, AG::Hazards::LTTriangle,
                                              AG::Hazards::RTTriangle};
        static const char* const kPickUps[] = {AG::Features::FeatureBall,     AG::Features::FeatureStar,
                                               AG::Features::FeatureGuard,    AG::Features::FeatureHorizontal,
                                               AG::Features::FeatureVertical, AG::Features::FeatureCross,
                                               AG::Features::FeatureMirror};
        static const std::uint32_t kRowColours[] = {0xE8407A, 0x8D6E63, 0xFFCA28, 0x26A69A,
                                                    0x5C6BC0, 0x66BB6A, 0x9CCC65, 0x26C6DA};
        for (int r = 1; r <= AG::CONF::Normal::TARGET_PLACE_START_INDEX; ++r) {
            gm().rowTargetCount = 0;
            for (int c = 0; c < gm().columnCount(); ++c) {
                if (gm().objectAt(r, c)) continue;
                CellData cell;
                cell.row = r;
                cell.column = c;
                if ((r * 3 + c) % 9 == 4) {
                    cell.entity = AG::Entity::Feature;
                    cell.type = kPickUps[(r + c) % 7];
                } else {
                    cell.entity = AG::Entity::Target;
                    cell.type = (r + c) % 3 == 0 ? kShapes[(r * 5 + c) % 7] : AG::Hazards::Square;
                    cell.score = (r * 37 + c * 11) % 120 + 1;
                }
                gm().initiateOneCell(&cell, rf::Color::hex(kRowColours[std::size_t(r - 1) % 8]));
            }
        }
    }

    /// `n` balls from the pool, flying at `speed` from random free points of the board.
    void launch(int n, float speed) {
        gm().setBallSpeed(speed);
        GM::BallPool()->Enlarge(n);
        const rf::Vec3 origin = gm().cellPosition(0, 0);
        for (int i = 0; i < n; ++i) {
            Ball* b = GM::BallPool()->Pop();
            if (!b) break;
            rf::SceneObject& o = b->object();
            o.setActive(true);
            const int row = rf::rng().range(0, 20), col = rf::rng().range(0, gm().columnCount());
            const int freeCol = (row + col) % 2 == 0 ? (col + 1) % gm().columnCount() : col;
            o.setPosition({origin.x + float(freeCol), origin.y + float(row), 0.0f});
            b->isStopped = false;
            b->isCollected = false;
            const float angle = rf::rng().range(20.0f, 160.0f);
            o.get<rf::BallBody>()->setVelocity(rf::rotated({speed, 0.0f}, angle));
            o.get<rf::BallBody>()->setKinematic(false);
            flying.push_back(b);
        }
    }

    /// `n` balls from the pool held still at random points over the rows on screen (a snapshot
    /// of a volley in flight, for drawing).
    void scatter(int n) {
        GM::BallPool()->Enlarge(n);
        const rf::Vec3 low = gm().cellPosition(0, 0);
        const rf::Vec3 high = gm().cellPosition(AG::CONF::Normal::TARGET_PLACE_START_INDEX, gm().columnCount() - 1);
        for (int i = 0; i < n; ++i) {
            Ball* b = GM::BallPool()->Pop();
            if (!b) break;
            rf::SceneObject& o = b->object();
            o.setActive(true);
            o.setPosition({rf::rng().range(low.x - 0.5f, high.x + 0.5f), rf::rng().range(low.y, high.y + 0.5f), 0.0f});
            auto* body = o.get<rf::BallBody>();
            body->setVelocity({});
            body->setKinematic(true);
            body->setColliderEnabled(false);
        }
    }

    /// Sends landed balls back up, so the count in flight stays the same.
    void relaunch(float speed) {
        // The game puts the shared speed back to 15 (every new ball does); the bench keeps it up.
        gm().setBallSpeed(speed);
        for (Ball* b : flying) {
            if (!b->isStopped) continue;
            b->isStopped = false;
            b->isCollected = false;
            b->isMoveToPosition = false;
            auto* body = b->object().get<rf::BallBody>();
            body->setKinematic(false);
            body->setColliderEnabled(true);
            body->setVelocity(rf::rotated({gm().shot().speed, 0.0f}, rf::rng().range(30.0f, 150.0f)));
        }
    }

    static int& instanceCounter() {
        static int n = 0;
        return n;
    }

    fs::path dir;
    rf::Engine engine;
    std::unique_ptr<rf::TextSystem> text;  // goes before the engine's run
    std::vector<Ball*> flying;
};

}  // namespace rowfall::bench
