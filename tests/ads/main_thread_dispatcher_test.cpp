// MainThreadDispatcher: work queued from many threads at once runs on the main thread, each action
// once, in queue order per thread, in the update pass of the real frame loop.
#include "ads/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/scene/engine.h"

using namespace rowfall;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Ran {
    int thread;
    int seq;
    std::thread::id on;
};

TEST(MainThreadDispatcher, ManyThreadsQueueingAtOnceRunEveryActionOnceInOrderOnTheMainThread) {
    rf::Engine engine;
    MainThreadDispatcher::initDispatcher(false);
    ASSERT_NE(MainThreadDispatcher::instance(), nullptr);

    constexpr int kThreads = 8, kEach = 400;
    std::vector<Ran> ran;  // written by the main thread only (the actions run there)
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread works for the engine's run, as the video network's thread does.
        producers.emplace_back([t, &go, &ran, &run = engine.run()] {
            const rf::Run::Scope bound(run);
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                MainThreadDispatcher::executeInUpdate([t, i, &ran] {
                    ran.push_back({t, i, std::this_thread::get_id()});
                });
        });
    }
    go = true;
    // Frames run while the threads queue: batches are taken while others are still appending.
    int frames = 0;
    while (ran.size() < std::size_t(kThreads * kEach) && frames < 10000) {
        engine.runFrame(kDt);
        ++frames;
        if (frames % 50 == 0) std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    engine.runFrame(kDt);

    ASSERT_EQ(ran.size(), std::size_t(kThreads * kEach));
    std::map<int, int> next;
    for (const Ran& r : ran) {
        EXPECT_EQ(r.on, std::this_thread::get_id());
        EXPECT_EQ(r.seq, next[r.thread]++) << "thread " << r.thread;  // once each, in order
    }
    EXPECT_EQ(MainThreadDispatcher::pendingInUpdate(), 0u);
}

TEST(MainThreadDispatcher, AnActionQueuedWhileABatchRunsWaitsForTheNextFrame) {
    rf::Engine engine;
    MainThreadDispatcher::initDispatcher(false);
    std::vector<std::uint64_t> frames;
    MainThreadDispatcher::executeInUpdate([&] {
        frames.push_back(engine.time().frame());
        MainThreadDispatcher::executeInUpdate([&] { frames.push_back(engine.time().frame()); });
    });
    engine.runFrame(kDt);
    engine.runFrame(kDt);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

rf::Routine twoSteps(std::vector<std::uint64_t>& at, rf::Engine& engine) {
    at.push_back(engine.time().frame());
    co_await rf::nextFrame();
    at.push_back(engine.time().frame());
}

// A dispatcher that stepped down (disabled) and is destroyed after a newer one took over must not
// take the newer one with it: every video result would be dropped from then on.
TEST(MainThreadDispatcher, AnOldDispatcherDestroyedLaterLeavesTheLiveOneInPlace) {
    rf::Engine engine;
    MainThreadDispatcher::initDispatcher(false);
    MainThreadDispatcher* old = MainThreadDispatcher::instance();
    ASSERT_NE(old, nullptr);
    old->setEnabled(false);
    MainThreadDispatcher::initDispatcher(false);
    MainThreadDispatcher* live = MainThreadDispatcher::instance();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live, old);

    old->object().destroy();
    engine.runFrame(kDt);
    EXPECT_EQ(MainThreadDispatcher::instance(), live);
    EXPECT_TRUE(MainThreadDispatcher::hasInstance());
    int ran = 0;
    MainThreadDispatcher::executeInUpdate([&] { ++ran; });
    engine.runFrame(kDt);
    EXPECT_EQ(ran, 1);
}

TEST(MainThreadDispatcher, RoutinesStartOnTheDispatcherAndAreDroppedWithoutOne) {
    std::vector<std::uint64_t> at;
    {
        rf::Engine engine;
        MainThreadDispatcher::executeRoutine(twoSteps(at, engine));  // no dispatcher yet: dropped
        MainThreadDispatcher::initDispatcher(false);
        MainThreadDispatcher::initDispatcher(true);  // one instance only
        EXPECT_EQ(engine.findAll<MainThreadDispatcher>().size(), 1u);
        engine.runFrame(kDt);
        EXPECT_TRUE(at.empty());

        MainThreadDispatcher::executeRoutine(twoSteps(at, engine));
        for (int i = 0; i < 3; ++i) engine.runFrame(kDt);
        ASSERT_EQ(at.size(), 2u);  // its first step in the update pass, the rest later
        EXPECT_EQ(at[1], at[0] + 1);

        // A disabled dispatcher is no dispatcher; work queued then waits for an instance.
        MainThreadDispatcher::instance()->setEnabled(false);
        EXPECT_EQ(MainThreadDispatcher::instance(), nullptr);
        int ran = 0;
        MainThreadDispatcher::executeInUpdate([&] { ++ran; });
        MainThreadDispatcher::executeInUpdate({});  // refused, and nothing breaks
        engine.runFrame(kDt);
        EXPECT_EQ(ran, 0);
        MainThreadDispatcher::initDispatcher(false);
        engine.runFrame(kDt);
        EXPECT_EQ(ran, 1);

        // Work left when the engine goes belongs to it and does not reach the next one.
        MainThreadDispatcher::executeInUpdate([&] { ++ran; });
    }
    rf::Engine next;
    MainThreadDispatcher::initDispatcher(false);
    next.runFrame(kDt);
    EXPECT_EQ(MainThreadDispatcher::pendingInUpdate(), 0u);
}

}  // namespace
