// Step cost of the ball physics: swept circles (PhysicsWorld) against the same board built from
// Box2D dynamic bodies. Board 8 wide and 14 tall, walled, 60 bricks; balls never touch balls.
// Arguments: ball count, ball speed (u/s). One iteration is one step of 0.02 s. After the runs a
// table prints both times and the ratio.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kWidth = 8.0f;
constexpr float kHeight = 14.0f;
constexpr float kBallRadius = 0.125f;
// Must not exceed the 72 cells makeScene gathers, because it copies the first kBricks of them by
// iterator.
constexpr int kBricks = 60;
constexpr int kWarmUpSteps = 10;  // let the balls spread out of their start rows

struct Scene {
    std::vector<rf::Vec2> bricks;  // centres of 0.9 x 0.9 bricks
    std::vector<rf::Vec2> ballStarts;
    std::vector<rf::Vec2> ballVelocities;
};

// The same scene for both sides: bricks in 60 of the 72 cells of rows 5..13, balls in the rows below.
Scene makeScene(int balls, float speed) {
    // The fixed seed gives both benchmarks the same scene for the same arguments. The cells are
    // shuffled before any ball is drawn, so the bricks also stay put when the ball count or speed
    // changes.
    std::mt19937 rng(1234);
    std::vector<rf::Vec2> cells;
    for (int row = 5; row < 14; ++row)
        for (int col = 0; col < 8; ++col) cells.push_back({col + 0.5f, row + 0.5f});
    std::shuffle(cells.begin(), cells.end(), rng);
    Scene scene;
    scene.bricks.assign(cells.begin(), cells.begin() + kBricks);
    // Starts keep 0.3 from the side walls and the floor, more than the radius of 0.125. The
    // highest ball reaches 4.7 + 0.125 = 4.825, below the lowest bricks, whose centres at 5.5 put
    // their undersides at 5.05.
    std::uniform_real_distribution<float> x(0.3f, kWidth - 0.3f), y(0.3f, 4.7f), angle(10.0f, 170.0f);
    for (int i = 0; i < balls; ++i) {
        scene.ballStarts.push_back({x(rng), y(rng)});
        scene.ballVelocities.push_back(rf::rotated({speed, 0.0f}, angle(rng)));
    }
    return scene;
}

void BM_Swept(benchmark::State& state) {
    const Scene scene = makeScene(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)));
    rf::PhysicsWorld world;
    world.setGravity({0, 0});
    auto wall = [&](float hx, float hy, rf::Vec2 at) { (void)world.createStatic(rf::Shape::box(hx, hy), at); };
    // The first two arguments are half sizes. A centre at -0.5 with half width 0.5 puts the inner
    // face at x = 0, and half height 8 about y = 7 spans -1 to 15, so the walls overlap at the
    // corners and leave no gap.
    wall(0.5f, kHeight / 2 + 1, {-0.5f, kHeight / 2});
    wall(0.5f, kHeight / 2 + 1, {kWidth + 0.5f, kHeight / 2});
    wall(kWidth / 2 + 1, 0.5f, {kWidth / 2, -0.5f});
    wall(kWidth / 2 + 1, 0.5f, {kWidth / 2, kHeight + 0.5f});
    for (rf::Vec2 at : scene.bricks) (void)world.createStatic(rf::Shape::box(0.45f, 0.45f), at);
    for (std::size_t i = 0; i < scene.ballStarts.size(); ++i) {
        const rf::BallId ball = world.createBall(scene.ballStarts[i], kBallRadius, 10);
        world.setBallVelocity(ball, scene.ballVelocities[i]);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) world.step(kStep);
    for (auto _ : state) {
        world.step(kStep);
        benchmark::DoNotOptimize(world.events().data());
    }
}

void BM_Box2D(benchmark::State& state) {
    const Scene scene = makeScene(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)));
    b2World world(b2Vec2(0.0f, 0.0f));
    // A b2BodyDef is static unless told otherwise, so these boxes stay put and need no density.
    auto box = [&](float hx, float hy, rf::Vec2 at) {
        b2BodyDef def;
        def.position.Set(at.x, at.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy);
        body->CreateFixture(&shape, 0.0f);
    };
    box(0.5f, kHeight / 2 + 1, {-0.5f, kHeight / 2});
    box(0.5f, kHeight / 2 + 1, {kWidth + 0.5f, kHeight / 2});
    box(kWidth / 2 + 1, 0.5f, {kWidth / 2, -0.5f});
    box(kWidth / 2 + 1, 0.5f, {kWidth / 2, kHeight + 0.5f});
    for (rf::Vec2 at : scene.bricks) box(0.45f, 0.45f, at);
    b2CircleShape circle;
    circle.m_radius = kBallRadius;
    for (std::size_t i = 0; i < scene.ballStarts.size(); ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(scene.ballStarts[i].x, scene.ballStarts[i].y);
        def.linearVelocity.Set(scene.ballVelocities[i].x, scene.ballVelocities[i].y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1.0f;
        // Box2D mixes the values of the two fixtures in a contact: a friction of 0 on one side
        // gives 0, and the larger restitution wins, so setting both on the ball alone is enough.
        // The zero threshold lets slow contacts bounce as well.
        fixture.friction = 0.0f;
        fixture.restitution = 1.0f;
        fixture.restitutionThreshold = 0.0f;
        fixture.filter.categoryBits = 0x0002;
        fixture.filter.maskBits = 0xFFFF & ~0x0002;  // balls pass through balls
        body->CreateFixture(&fixture);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) world.Step(kStep, 8, 3);
    for (auto _ : state) {
        world.Step(kStep, 8, 3);
        benchmark::DoNotOptimize(world.GetBodyList());
    }
}

// Both benchmarks must get the same pairs, 4 counts by 3 speeds, or printTable finds no partner
// for a run.
void sizes(benchmark::internal::Benchmark* b) {
    for (int balls : {100, 500, 1000, 2000})
        for (int speed : {15, 25, 35}) b->Args({balls, speed});
    // printTable labels its columns ms and converts nothing, so this unit is what makes the
    // heading true.
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Swept)->Apply(sizes);
BENCHMARK(BM_Box2D)->Apply(sizes);

// Prints as usual and keeps each run's time per step for the closing table.
class TableReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates, such as a mean over repetitions, would land under the same key and
            // overwrite the time of a real run.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();  // e.g. BM_Swept/2000/35
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            int balls = 0, speed = 0;
            // Starting at the slash, "/2000/35" fills balls with 2000 and speed with 35; a suffix
            // after the second number is ignored.
            if (std::sscanf(name.c_str() + slash, "/%d/%d", &balls, &speed) != 2) continue;
            // In the run's unit, milliseconds here.
            times[{balls, speed}][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
    }

    void printTable() const {
        std::printf("\n%-12s %14s %14s %10s\n", "balls/speed", "swept ms", "box2d ms", "ratio");
        for (const auto& [size, byKind] : times) {
            const auto swept = byKind.find("BM_Swept");
            const auto box2d = byKind.find("BM_Box2D");
            // A filter on the command line can leave one side out, and then there is no ratio to
            // print. With both, 2.0 ms for Box2D against 0.5 ms prints 4.0x, so above 1 the swept
            // circles are faster.
            if (swept == byKind.end() || box2d == byKind.end()) continue;
            const std::string label = std::to_string(size.first) + " @ " + std::to_string(size.second);
            std::printf("%-12s %14.4f %14.4f %9.1fx\n", label.c_str(), swept->second, box2d->second,
                        box2d->second / swept->second);
        }
    }

  private:
    std::map<std::pair<int, int>, std::map<std::string, double>> times;  // (balls, speed) -> kind -> ms
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
