// The simulated video network on its own: events come from its own thread, a load's outcome comes
// after the load time and not before, fill follows the seed exactly, and a shown video without a
// screen to play on fails to show.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/scripted_network.h"
#include "platform/ads/simulated_network.h"

namespace {

using namespace rf::ads;

// Runs a video network whose clock moves only by tick, and checks which events an ad raises, when,
// and on which thread. Each ad is created, subscribed through record() and then loaded; its
// callbacks write lines into a Seen. The callbacks arrive on the network's thread while the test
// body runs on another, so add() takes the lock, and the final lists are read after sync() or
// shutdown(). Events and threads grow together, so entry i of one belongs to entry i of the other.
struct Seen {
    std::mutex m;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void add(std::string e) {
        std::lock_guard lock(m);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
};

// The callbacks hold the Seen by reference, so it must outlive any event the ad can still raise.
// The load failure keeps its message in the line, while the show failure drops it.
RewardedAdEvents record(Seen& seen) {
    RewardedAdEvents e;
    e.loaded = [&](RewardedAd& ad) { seen.add("loaded " + std::to_string(ad.id())); };
    e.failedToLoad = [&](RewardedAd& ad, const std::string& m) {
        seen.add("failed " + std::to_string(ad.id()) + " " + m);
    };
    e.failedToShow = [&](RewardedAd& ad, const std::string&) { seen.add("failedToShow " + std::to_string(ad.id())); };
    return e;
}

std::vector<std::string> fills(std::uint64_t seed) {
    SimulatedNetworkConfig c;
    c.seed = seed;
    c.fill = 0.5f;
    c.loadSeconds = 1.0f;
    c.clock = NetworkClock::Stepped;
    auto net = std::make_shared<SimulatedVideoNetwork>(c, nullptr);
    Seen seen;
    std::vector<std::shared_ptr<RewardedAd>> ads;
    for (int i = 0; i < 24; ++i) {
        ads.push_back(net->createRewardedAd("unit"));
        ads.back()->subscribe(record(seen));
        ads.back()->load(AdRequest{{"device"}});
    }
    // Two half steps add up to the one-second load time: after 0.5 nothing may have arrived, after
    // 1.0 each load is due.
    net->tick(0.5f);
    EXPECT_TRUE(seen.events.empty()) << "an outcome before the load time";
    net->tick(0.5f);
    // There is no sync() after the second tick, so shutdown() has to leave all 24 outcomes
    // delivered before the list is read.
    net->shutdown();
    for (const auto& id : seen.threads) EXPECT_NE(id, std::this_thread::get_id());
    return seen.events;
}

TEST(SimulatedVideoNetwork, OutcomesComeFromItsOwnThreadAfterTheLoadTimeAndRepeatPerSeed) {
    const auto a = fills(3);
    ASSERT_EQ(a.size(), 24u);
    EXPECT_EQ(fills(3), a);
    EXPECT_NE(fills(4), a);
    int noFill = 0;
    // Each match adds 1. With fill at one half, a count strictly between 0 and 24 shows that the
    // seed produces both outcomes.
    for (const auto& e : a) noFill += e.find("failed") == 0 && e.find("No fill") != std::string::npos;
    EXPECT_GT(noFill, 0);
    EXPECT_LT(noFill, 24);
}

TEST(SimulatedVideoNetwork, WithoutAScreenAShownVideoFailsToShowAndAnAdLoadsOnce) {
    SimulatedNetworkConfig c;
    c.fill = 1.0f;
    c.loadSeconds = 0.1f;
    c.clock = NetworkClock::Stepped;
    auto net = std::make_shared<SimulatedVideoNetwork>(c, nullptr);
    Seen seen;
    auto ad = net->createRewardedAd("unit");
    ad->subscribe(record(seen));
    ad->load(AdRequest{});
    ad->load(AdRequest{});  // refused: an ad loads once
    net->tick(0.2f);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    // The show failure is raised on the network's thread, so sync() must come before the checks.
    // The failed show also uses the ad up, as isLoaded() is false again.
    net->sync();
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(seen.events, (std::vector<std::string>{"loaded 1", "failedToShow 1"}));
}

TEST(ScriptedVideoNetwork, NothingHappensUntilTheTestSaysSoAndThenOnItsThread) {
    auto net = std::make_shared<ScriptedVideoNetwork>();
    Seen seen;
    auto ad = net->createRewardedAd("unit");
    ad->subscribe(record(seen));
    ad->load(AdRequest{{"device"}});
    net->tick(10.0f);
    EXPECT_TRUE(seen.events.empty());
    ASSERT_EQ(net->loading().size(), 1u);
    net->finishLoad(ad, false, "No fill");
    EXPECT_TRUE(seen.events.empty());  // raised at the next tick or sync
    net->sync();
    EXPECT_EQ(seen.events, std::vector<std::string>{"failed 1 No fill"});
    EXPECT_NE(seen.threads[0], std::this_thread::get_id());
}

}  // namespace
