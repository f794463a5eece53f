// The rewarded-ad service in the game's real scenes, with the scripted network: what each request
// does with and without a loaded video, what a reward pays, when slots reload, and how events for
// replaced ads end.
#include "ads/rewarded_ads_component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/ad_screens.h"
#include "round/gm.h"
#include "screens/home_launcher.h"
#include "screens/launcher_base.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using ads_test::AdScreens;
using rf::ads::Reward;

// Sets the baseline the later tests count from: opening a scene makes four load requests, one for
// each slot, so one reload shows as five.
TEST(RewardedAds, StartUpLoadsFourSlotsNamingTheTestDeviceAndTalksToTheLauncher) {
    AdScreens s;
    s.open(AG::Scenes::Launcher);
    EXPECT_EQ(s.net->initializeCalls(), 1);
    ASSERT_EQ(s.net->loadRequests(), 4);
    for (const auto& r : s.net->requests()) EXPECT_EQ(r.testDevices, std::vector<std::string>{"rowfall-test-device"});
    EXPECT_EQ(s.ads().adUnitId, "rowfall-rewarded-test-unit");
    // The service reaches the screen through this listener, so it has to be the launcher of the
    // scene just opened.
    EXPECT_EQ(s.ads().listener(), s.engine.findFirst<Launcher>());
}

TEST(RewardedAds, AWatchedFreeStarsVideoPaysOnceAndItsSlotReloads) {
    AdScreens s;
    s.open(AG::Scenes::Launcher);
    s.fillAll();
    // The handle is taken before the click, because the slot holds another ad once the reward has
    // been paid.
    const auto shown = s.ads().freeStarsRewardedAd.get();
    s.click("FreeStarsButton");
    s.frames(2);
    ASSERT_EQ(s.net->showing().size(), 1u);
    EXPECT_EQ(s.net->showing()[0], shown);
    EXPECT_FALSE(s.isOpen(AG::Modals::AdLoad()));  // loaded: shown at once, no waiting

    s.net->finishShow(shown, Reward{10.0, "Stars"});
    s.frames(3);
    EXPECT_EQ(s.stars(), 10);
    EXPECT_EQ(s.topWindow(), AG::Modals::GetGift());
    EXPECT_EQ(s.giftAmount(), "+10");
    // The slot holds a fresh ad that is loading; the shown one is gone from the service.
    EXPECT_NE(s.ads().freeStarsRewardedAd.get(), shown);
    // The four loads of the start and one for the slot just used; the other three slots are not
    // loaded again.
    EXPECT_EQ(s.net->loadRequests(), 5);

    // The same video reporting again pays nothing: its handle is in no slot any more.
    s.net->emitReward(shown, Reward{10.0, "Stars"});
    // Frames run before the check so that a second payment, if there were one, would have time to
    // reach the balance.
    s.frames(3);
    EXPECT_EQ(s.stars(), 10);
    s.click("GiftCollect");
    s.frames(2);
    EXPECT_EQ(s.label("StarText"), "10");
}

// Pins down how the network's fractional amount becomes whole stars, and that the gift window
// opens exactly when the amount is accepted, even if it adds nothing.
TEST(RewardedAds, RewardsAreTruncatedRefusedWhenNonsenseAndNeverOverflow) {
    struct Case {
        double amount;
        int before;
        int after;
        bool gift;
    };
    // The fraction is dropped, so 7.9 pays 7 and 0.5 pays 0 but still opens the gift. Negative
    // amounts, NaN and 1000.5 are refused, while exactly 1000 is accepted. In the last row the
    // balance is 5 below the largest int, so adding 1000 stops at that largest value instead of
    // wrapping round.
    const Case cases[] = {
        {10.0, 0, 10, true},
        {7.9, 0, 7, true},
        {0.5, 3, 3, true},
        {-5.0, 3, 3, false},
        {std::numeric_limits<double>::quiet_NaN(), 3, 3, false},
        {1000.5, 3, 3, false},
        {1000.0, std::numeric_limits<int>::max() - 5, std::numeric_limits<int>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        AdScreens s;
        s.open(AG::Scenes::Launcher);
        // The balance is written straight into the preferences, so the reward is the one thing
        // that moves it from before to after.
        AG::Instance().pref.StarCount = c.before;
        s.fillAll();
        const auto ad = s.ads().freeStarsRewardedAd.get();
        s.click("FreeStarsButton");
        s.net->finishShow(ad, Reward{c.amount, "Stars"});
        s.frames(3);
        EXPECT_EQ(s.stars(), c.after);
        EXPECT_EQ(s.isOpen(AG::Modals::GetGift()), c.gift);
        if (c.gift) {
            EXPECT_EQ(s.giftAmount(), "+10");  // the gift always announces 10
        }
    }
}

// The retry delay is measured in game time, so the test first lets frames pass with time standing
// and then counts out the five seconds.
TEST(RewardedAds, AFailedLoadIsRetriedFiveSecondsOfGameTimeLaterAndNotWhileTimeStands) {
    AdScreens s;
    s.open(AG::Scenes::Launcher);
    const auto failed = s.ads().freeStarsRewardedAd.get();
    s.net->finishLoad(failed, false);
    s.frames(3);
    // Still the four loads of the start: a failure does not ask the network again at once.
    EXPECT_EQ(s.net->loadRequests(), 4);

    // Game time stands (a message window is open): the retry waits with it.
    s.engine.findFirst<Launcher>()->OpenMessageModal("Note", "Time stands while this is open.");
    s.frames(2);
    ASSERT_EQ(s.timeScale(), 0.0f);
    // Ten seconds' worth of frames, twice the delay. A retry timed by the real clock would have
    // fired in here.
    s.frames(600);
    EXPECT_EQ(s.net->loadRequests(), 4);
    // The failed ad stays in its slot until the retry puts a new one there.
    EXPECT_EQ(s.ads().freeStarsRewardedAd.get(), failed);

    s.click("MessageOK");
    // At 60 frames a second the delay is 300 frames. With the few frames run before the window
    // stopped time, these 280 make about 285, just short of it; the 30 below carry the count past
    // 300.
    s.frames(60 * 5 - 20);
    EXPECT_EQ(s.net->loadRequests(), 4);
    s.frames(30);
    EXPECT_EQ(s.net->loadRequests(), 5);
    EXPECT_NE(s.ads().freeStarsRewardedAd.get(), failed);
}

TEST(RewardedAds, ALoadedEventDuringStartUpIsIgnoredAndTheVideoIsStillShownOnRequest) {
    AdScreens s;
    // Both switches are set before open, because opening the scene is what starts the loads they
    // act on.
    s.net->fillAtOnce = true;
    s.net->raiseDuringLoad = true;  // each loaded event arrives before its slot is filled
    s.open(AG::Scenes::Launcher);
    ASSERT_TRUE(s.ads().freeStarsRewardedAd.get()->isLoaded());
    auto* home = s.engine.findFirst<Launcher>();
    home->OpenWaitPopupWindow();  // even a waiting player is not served by a start-up event
    s.frames(3);
    EXPECT_TRUE(s.net->showing().empty());
    // The wait is ended first, so that the click below is a plain request and not the answer to an
    // open wait.
    home->CloseWaitPopupWindow();
    s.frames(2);

    s.click("FreeStarsButton");
    s.frames(2);
    // The loaded event was passed over, so the request has to find the video by the state of the
    // ad in the slot.
    ASSERT_EQ(s.net->showing().size(), 1u);
    EXPECT_EQ(s.net->showing()[0], s.ads().freeStarsRewardedAd.get());
}

TEST(RewardedAds, RequestsWithNothingLoaded) {
    // Free stars: the wait window and a fresh load at once. Ball: the wait window only. Continue:
    // "Video Unavailable" and no load.
    struct Case {
        const char* name;
        // A pointer to the launcher's request method lets the three kinds share one body, called
        // directly without opening the screen that offers each of them.
        void (LauncherBase::*request)();
        const char* window;
        int newLoads;
    };
    const Case cases[] = {
        {"free stars", &LauncherBase::WatchADForFreeStars, "Ad Load", 1},
        {"ball", &LauncherBase::WatchADForChangeBall, "Ad Load", 0},
        {"continue", &LauncherBase::WatchADForContinue, "Message Modal", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdScreens s;
        // fillAll is left out on purpose: the slots hold ads that are still loading, which a
        // request treats as having no video.
        s.open(AG::Scenes::Launcher);
        const auto before = s.ads().freeStarsRewardedAd.get();
        (s.engine.findFirst<Launcher>()->*c.request)();
        s.frames(2);
        EXPECT_EQ(s.topWindow(), c.window);
        EXPECT_EQ(s.net->loadRequests(), 4 + c.newLoads);
        // The slot gets a different ad exactly when a load was made, so a request that only waits
        // must leave the old handle in place.
        EXPECT_EQ(s.ads().freeStarsRewardedAd.get() != before, c.newLoads == 1);
        if (std::string(c.window) == "Message Modal") {
            EXPECT_EQ(s.messageTitle(), "Video Unavailable");
        }
        EXPECT_TRUE(s.net->showing().empty());
    }
}

TEST(RewardedAds, AVideoThatLoadsWhileThePlayerWaitsIsShownAtOnce) {
    AdScreens s;
    s.open(AG::Scenes::Launcher);
    s.click("FreeStarsButton");
    s.frames(2);
    ASSERT_TRUE(s.isOpen(AG::Modals::AdLoad()));
    // Read after the click, since a free stars request with nothing loaded puts a new ad in the
    // slot. A handle taken earlier would belong to the replaced ad.
    const auto fresh = s.ads().freeStarsRewardedAd.get();
    s.net->finishLoad(fresh, true);
    s.frames(3);
    EXPECT_FALSE(s.isOpen(AG::Modals::AdLoad()));
    // The wait must end along with its window, or a later video would still find a player waiting.
    EXPECT_FALSE(s.engine.findFirst<Launcher>()->IsWaitingForAd());
    ASSERT_EQ(s.net->showing().size(), 1u);
    EXPECT_EQ(s.net->showing()[0], fresh);
}

// A waiting player gets a video that pays what was asked for. Loading the wrong kinds first shows
// that they neither play nor close the wait window.
TEST(RewardedAds, AWaitingPlayerIsShownOnlyAVideoOfTheKindAskedFor) {
    using Slot = AdSlot RewardedAdsComponent::*;
    struct Case {
        const char* name;
        void (LauncherBase::*request)();
        std::vector<Slot> otherKinds;  // they load first and are not shown
        Slot shown;
    };
    const Case cases[] = {
        {"free stars, its own slot",
         &LauncherBase::WatchADForFreeStars,
         {&RewardedAdsComponent::continueRewardedAd, &RewardedAdsComponent::changeBallRewardedAd},
         &RewardedAdsComponent::freeStarsRewardedAd},
        {"free stars, the game-over slot (it pays stars too)",
         &LauncherBase::WatchADForFreeStars,
         {&RewardedAdsComponent::continueRewardedAd, &RewardedAdsComponent::changeBallRewardedAd},
         &RewardedAdsComponent::gameOverRewardedAd},
        {"a ball",
         &LauncherBase::WatchADForChangeBall,
         {&RewardedAdsComponent::continueRewardedAd, &RewardedAdsComponent::freeStarsRewardedAd,
          &RewardedAdsComponent::gameOverRewardedAd},
         &RewardedAdsComponent::changeBallRewardedAd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdScreens s;
        s.open(AG::Scenes::Launcher);
        (s.engine.findFirst<Launcher>()->*c.request)();
        s.frames(2);
        ASSERT_EQ(s.topWindow(), AG::Modals::AdLoad());
        // One at a time, with frames between, so that a wrongly shown video is traced to the kind
        // that caused it.
        for (Slot other : c.otherKinds) {
            s.net->finishLoad((s.ads().*other).get(), true);
            s.frames(3);
            EXPECT_TRUE(s.net->showing().empty());
            EXPECT_EQ(s.topWindow(), AG::Modals::AdLoad());
        }
        // Read only now because a free stars request renews its slot; the handle from before the
        // request would no longer be the one in it.
        const auto wanted = (s.ads().*c.shown).get();
        s.net->finishLoad(wanted, true);
        s.frames(3);
        ASSERT_EQ(s.net->showing().size(), 1u);
        EXPECT_EQ(s.net->showing()[0], wanted);
        // An empty name means no window is left: the wait window closed when the video was shown.
        EXPECT_EQ(s.topWindow(), "");
    }
}

// The limit runs on real time. The paused game shows this, as a limit in game time would never be
// reached there.
TEST(RewardedAds, TheWaitGivesUpAfterFifteenSecondsOfRealTimeIntoVideoUnavailable) {
    struct Case {
        const char* name;
        const char* scene;
        bool cancelled;
    };
    const Case cases[] = {
        {"the home screen", AG::Scenes::Launcher, false},
        {"over a paused game, whose time stands", AG::Scenes::Start, false},
        {"a wait the player cancelled ends quietly", AG::Scenes::Launcher, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdScreens s;
        s.open(c.scene);
        // The home screen has no game manager, so only the game scene is paused.
        if (s.gm()) s.gm()->PauseGame();
        // Capturing starts before the request, so that the line about the failed load is among
        // those checked at the end.
        rf::test::LogCapture log;
        // Taken from the service because the launcher's type depends on the scene; the cast
        // reaches the request methods that the listener interface does not offer.
        auto* listener = dynamic_cast<LauncherBase*>(s.ads().listener());
        ASSERT_NE(listener, nullptr);
        listener->WatchADForFreeStars();
        s.frames(2);
        ASSERT_EQ(s.topWindow(), AG::Modals::AdLoad());
        // The network finds nothing, as often as it is asked.
        s.net->finishLoad(s.ads().freeStarsRewardedAd.get(), false, "No fill");
        if (c.cancelled) s.click("AdLoadCancel");
        // The limit is 900 frames. The 2 already run and these 870 make 872, so the window must
        // still be open; the 40 below make 912, past the limit.
        s.frames(60 * 15 - 30);
        EXPECT_EQ(s.topWindow(), c.cancelled ? std::string() : std::string(AG::Modals::AdLoad()));
        s.frames(40);
        // Checked for the cancelled case as well: neither the service nor the launcher may be left
        // believing that someone waits.
        EXPECT_EQ(s.ads().waiting(), RewardedAdsComponent::Waiting::Nothing);
        EXPECT_FALSE(listener->IsWaitingForAd());
        if (c.cancelled) {
            EXPECT_EQ(s.topWindow(), "");
        } else {
            EXPECT_EQ(s.topWindow(), AG::Modals::MessageModal());
            // The same window carries other messages too, so its title is checked as well as its
            // name.
            EXPECT_EQ(s.messageTitle(), "Video Unavailable");
        }
        // A video that arrives after the wait ended is not thrown at the player.
        for (const auto& ad : s.net->loading()) s.net->finishLoad(ad, true);
        s.frames(3);
        EXPECT_TRUE(s.net->showing().empty());
        // Finding no video is everyday traffic: an information line, never a warning.
        for (const auto& line : log.lines()) {
            if (line.text.find("No fill") != std::string::npos) {
                EXPECT_EQ(line.level, rf::log::Level::Info);
            }
        }
        // Without this the loop above would also pass when no such line had been logged at all.
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                                [](const auto& l) { return l.text.find("No fill") != std::string::npos; }));
    }
}

TEST(RewardedAds, AVideoClosedBeforeItsEndPaysNothingAndSaysSo) {
    // The watched run is the control: with the same steps and only the reward added, it must pay,
    // so the missing payment in the other run comes from closing early.
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        AdScreens s;
        s.open(AG::Scenes::Launcher);
        s.fillAll();
        s.click("FreeStarsButton");
        s.frames(2);
        // An empty optional stands for a video closed before its end: the show finishes but no
        // reward is reported.
        s.net->finishShow(s.net->showing()[0], watched ? std::optional<Reward>(Reward{10.0, "Stars"}) : std::nullopt);
        s.frames(3);
        EXPECT_EQ(s.stars(), watched ? 10 : 0);
        EXPECT_EQ(s.topWindow(), watched ? AG::Modals::GetGift() : AG::Modals::GrowlModal());
        if (!watched) {
            rf::SceneObject* growl = s.engine.findByName(AG::Modals::GrowlModal());
            EXPECT_EQ(growl->get<GrowlModalHolder>()->MessageText->text, "Watch to the end to earn the reward");
            // 210 frames, or 3.5 seconds, with no click: the growl has to be gone by then.
            s.frames(60 * 3 + 30);  // it goes by itself
            EXPECT_EQ(s.topWindow(), "");
        }
    }
}

// Reward and close are treated differently for an ad that is in no slot any more: the reward is
// dropped, but the close must get through, or a game paused for the video would stay paused.
TEST(RewardedAds, EventsOfAReplacedAdPayNothingButItsCloseStillReachesTheLauncher) {
    AdScreens s;
    s.open(AG::Scenes::Start);
    const auto replaced = s.ads().freeStarsRewardedAd.get();  // still loading
    s.gameAction()->WatchADForFreeStars();                    // the slot gets a new ad
    s.frames(2);
    ASSERT_NE(s.ads().freeStarsRewardedAd.get(), replaced);
    s.gm()->PauseGame();  // as a window over the game would
    // Counted after the slot was refilled, so any increase from here on would come from the old
    // ad's events.
    const int loads = s.net->loadRequests();

    s.net->emitReward(replaced, Reward{10.0, "Stars"});
    s.net->emitClosed(replaced);
    s.frames(3);
    EXPECT_EQ(s.stars(), 0);
    EXPECT_EQ(s.net->loadRequests(), loads);  // nothing reloaded for it
    // AdClosed reached the game scene's launcher, which resumed the game.
    EXPECT_EQ(s.timeScale(), 1.0f);
    EXPECT_EQ(s.gm()->state, GameState::RUNNING);
}

// Both runs start from the same offer and differ only in the reward, which alone decides whether
// the game goes on.
TEST(RewardedAds, AWatchedContinueVideoContinuesTheGameAndAnUnwatchedOneDoesNot) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        AdScreens s;
        s.open(AG::Scenes::Start);
        // The videos must be loaded first: a continue request with nothing loaded ends in "Video
        // Unavailable" and shows no video.
        s.fillAll();
        s.gm()->GameOver();
        s.frames(2);
        ASSERT_EQ(s.topWindow(), AG::Modals::OneMoreChanceModal());
        const auto ad = s.ads().continueRewardedAd.get();
        s.click("OneMoreChanceWatch");
        s.frames(2);
        ASSERT_EQ(s.net->showing().size(), 1u);
        s.net->finishShow(ad, watched ? std::optional<Reward>(Reward{1.0, "Continue"}) : std::nullopt);
        s.frames(3);
        EXPECT_EQ(s.gm()->state, watched ? GameState::RUNNING : GameState::GAMEOVER);
        // Without the reward the offer stays on the screen and the game stays over.
        EXPECT_EQ(s.isOpen(AG::Modals::OneMoreChanceModal()), !watched);
        EXPECT_EQ(s.stars(), 0);  // a continue pays no stars
    }
}

}  // namespace

namespace {

// Follows the whole way from a booster the player cannot pay for, through the offer, the video and
// the gift, back to a running game.
TEST(RewardedAds, TheBoostersFreeStarsOfferPaysAndTheGiftResumesTheGame) {
    AdScreens s;
    s.open(AG::Scenes::Start);
    s.fillAll();
    // One star short of the booster's price, so the click opens the offer instead of using the
    // booster.
    AG::Instance().pref.StarCount = 9;
    s.click("LastRowKiller");  // 10 stars needed: the offer of free stars
    s.frames(2);
    ASSERT_EQ(s.topWindow(), AG::Modals::FreeStars());
    s.click("FreeStarsWatch");
    s.frames(2);
    ASSERT_EQ(s.net->showing().size(), 1u);
    EXPECT_EQ(s.timeScale(), 0.0f);  // the game waits behind the video
    s.net->finishShow(s.net->showing()[0], rf::ads::Reward{10.0, "Stars"});
    s.frames(3);
    // 9 and the 10 earned: the booster clicked before is not bought with the new stars by itself.
    EXPECT_EQ(s.stars(), 19);
    ASSERT_EQ(s.topWindow(), AG::Modals::GetGift());
    s.click("GiftCollect");
    // Collecting the gift has to undo the pause that began with the offer, so both the time scale
    // and the game state are checked after it.
    s.frames(20);
    EXPECT_EQ(s.timeScale(), 1.0f);
    EXPECT_EQ(s.gm()->state, GameState::RUNNING);
}

}  // namespace
