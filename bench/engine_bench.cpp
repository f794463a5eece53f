// The object system's cost per frame: 5,000 objects with a per-frame hook and 1,000 with a
// physics-step hook, run through the real frame loop headless.
#include <benchmark/benchmark.h>

#include "platform/scene/engine.h"

namespace {

struct Spinner : rf::Script<Spinner> {
    float angle = 0.0f;
    void onFrame() override { angle += 90.0f * engine().time().delta(); }
};

struct Stepper : rf::Script<Stepper> {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
};

void BM_ObjectSystemFrame(benchmark::State& state) {
    rf::Engine engine;
    const int frameObjects = static_cast<int>(state.range(0));
    const int stepObjects = static_cast<int>(state.range(1));
    for (int i = 0; i < frameObjects; ++i) engine.create("Spinner").add<Spinner>();
    for (int i = 0; i < stepObjects; ++i) engine.create("Stepper").add<Stepper>();
    engine.runFrame(1.0f / 60.0f);                       // first-frame hooks out of the way
    for (auto _ : state) engine.runFrame(1.0f / 60.0f);  // two physics steps a frame at 1/120 s
}
BENCHMARK(BM_ObjectSystemFrame)->Args({5000, 1000})->Args({1000, 200})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
