// The simulated network's video as the player meets it on the home screen: a sponsor clip on real
// time over everything, blocking the game below; watched to its end it pays (before it is closed),
// closed early it pays nothing.
#include "platform/ads/sponsor_clip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/rewarded_ads_component.h"
#include "common/screens_scene.h"
#include "platform/ads/video_ad_system.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using rowfall::screens_test::Screens;

class ClipScreens : public Screens {
  public:
    ClipScreens() {
        rf::ads::SimulatedNetworkConfig config;
        config.loadSeconds = 0.5f;
        config.fill = 1.0f;
        config.videoSeconds = 2.0f;
        config.clock = rf::ads::NetworkClock::Stepped;
        rf::ads::VideoAdSystem::installSimulated(engine, config);
    }
    [[nodiscard]] rf::ads::SponsorClip* clip() { return rf::ads::VideoAdSystem::of(engine).clip(); }
    [[nodiscard]] int stars() const { return AG::Instance().pref.StarCount; }
};

TEST(SponsorClip, ClosedEarlyItPaysNothingAndTheGameBelowGetsNoInput) {
    ClipScreens s;
    s.open(AG::Scenes::Launcher);
    s.frames(40);  // the four loads come in
    s.click("FreeStarsButton");
    s.frames(2);
    ASSERT_NE(s.clip(), nullptr);
    ASSERT_TRUE(s.clip()->playing());
    EXPECT_EQ(s.topWindow(), "Sponsor Video");

    // Nothing of the home screen can be reached, by pointer or key, and game time stands.
    std::string error;
    EXPECT_FALSE(rf::uiSystem().clickPoint("HelpButton", error).has_value());
    const double gameTime = s.engine.time().now();
    s.key(rf::Key::Enter);  // home's confirm would start a game
    s.frames(30);
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
    EXPECT_EQ(s.engine.time().now(), gameTime);
    EXPECT_GT(s.clip()->elapsed(), 0.4f);  // while the clip itself runs on real time

    s.click("VideoClose");
    s.frames(3);
    EXPECT_FALSE(s.clip()->playing());
    EXPECT_FALSE(s.clip()->watched());
    EXPECT_EQ(s.stars(), 0);
    EXPECT_FALSE(s.isOpen(AG::Modals::GetGift()));
    EXPECT_EQ(s.topWindow(), AG::Modals::GrowlModal());  // "Watch to the end to earn the reward"
    EXPECT_GT(s.engine.time().now(), gameTime);          // game time runs again
    // The slot got a fresh ad, which loads again.
    EXPECT_EQ(RewardedAdsComponent::Instance()->freeStarsRewardedAd.get()->state(),
              rf::ads::RewardedAd::State::Loading);
}

TEST(SponsorClip, WatchedToItsEndItPaysBeforeItIsClosedAndTheGiftWaitsBelowIt) {
    ClipScreens s;
    s.open(AG::Scenes::Launcher);
    s.frames(40);
    s.click("FreeStarsButton");
    s.frames(60 * 2 + 5);
    ASSERT_TRUE(s.clip()->watched());
    EXPECT_TRUE(s.clip()->playing());
    EXPECT_EQ(s.stars(), 10);                      // paid at the clip's end
    EXPECT_TRUE(s.isOpen(AG::Modals::GetGift()));  // opened under the clip,
    EXPECT_EQ(s.topWindow(), "Sponsor Video");     // which keeps the input until it closes
    s.click("VideoClose");
    s.frames(3);
    EXPECT_EQ(s.topWindow(), AG::Modals::GetGift());
    s.click("GiftCollect");
    s.frames(2);
    EXPECT_EQ(s.label("StarText"), "10");
    EXPECT_EQ(s.stars(), 10);  // once
}

}  // namespace

namespace {

/// Frames (with a little real time between them) until `done` or about five seconds.
template <class Done>
bool framesUntil(Screens& s, Done done) {
    for (int i = 0; i < 2500 && !done(); ++i) {
        s.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

TEST(SponsorClip, OnTheRealClockTheNetworksThreadRunsFreelyAndTheRewardStillArrivesOnce) {
    Screens s;
    rf::ads::SimulatedNetworkConfig config;
    config.loadSeconds = 0.02f;
    config.fill = 1.0f;
    config.videoSeconds = 1.0f;
    config.clock = rf::ads::NetworkClock::Real;  // as in a windowed game: events come when they come
    rf::ads::VideoAdSystem::installSimulated(s.engine, config);
    s.open(AG::Scenes::Launcher);
    RewardedAdsComponent& ads = *RewardedAdsComponent::Instance();
    ASSERT_TRUE(framesUntil(s, [&] { return ads.freeStarsRewardedAd.get()->isLoaded(); }));
    s.click("FreeStarsButton");
    s.frames(70);  // the clip runs on the frames' real time
    ASSERT_TRUE(framesUntil(s, [&] { return AG::Instance().pref.StarCount == 10; }));
    s.click("VideoClose");
    ASSERT_TRUE(framesUntil(s, [&] { return ads.freeStarsRewardedAd.get()->isLoaded(); }));
    s.frames(10);
    EXPECT_EQ(AG::Instance().pref.StarCount, 10);
}

}  // namespace
