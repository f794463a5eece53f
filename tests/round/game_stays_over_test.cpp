// A game that is over stays over until it is continued or left, whatever window closes over it:
// the gift after a free-stars video, a video closed early, the cancelled wait for a video. And the
// keyboard never throws a lost board away. All in the game's real "Start" scene, its real windows
// clicked as a player clicks them, with the scripted video network.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "common/ad_screens.h"
#include "round/gm.h"

using namespace rowfall;

namespace {

using ads_test::AdScreens;

/// A game lost with `stars` in the balance, its countdown run out: the "Game Over" window on top.
void loseTheGame(AdScreens& s, int stars, bool videosLoaded) {
    s.open(AG::Scenes::Start);
    if (videosLoaded) s.fillAll();
    AG::Instance().pref.StarCount = stars;
    s.gm()->GameOver();
    for (int i = 0; i < 900 && s.topWindow() != AG::Modals::GameOver(); ++i) s.frames(1);
    ASSERT_EQ(s.topWindow(), AG::Modals::GameOver());
    ASSERT_EQ(s.timeScale(), 0.0f);
}

/// The video showing now ends, watched to its end (a reward) or closed early.
void endTheVideo(AdScreens& s, bool watched) {
    ASSERT_EQ(s.net->showing().size(), 1u);
    s.net->finishShow(s.net->showing()[0],
                      watched ? std::optional<rf::ads::Reward>(rf::ads::Reward{10.0, "Stars"}) : std::nullopt);
    s.frames(3);
}

TEST(GameStaysOver, EveryWindowThatClosesOverALostGameLeavesItOverAndContinuable) {
    struct Path {
        const char* name;
        bool videosLoaded;
        std::function<void(AdScreens&)> run;
        int paid;
    };
    const Path paths[] = {
        {"Continue, the free-stars offer, the video, the gift's Collect", true,
         [](AdScreens& s) {
             s.click("GameOverContinue");
             s.frames(2);
             ASSERT_EQ(s.topWindow(), AG::Modals::FreeStars());
             s.click("FreeStarsWatch");
             s.frames(2);
             endTheVideo(s, true);
             ASSERT_EQ(s.topWindow(), AG::Modals::GetGift());
             s.click("GiftCollect");
         },
         10},
        {"the game-over window's Free Stars, the video, the gift's Collect", true,
         [](AdScreens& s) {
             s.click("GameOverFreeStars");
             s.frames(2);
             endTheVideo(s, true);
             ASSERT_EQ(s.topWindow(), AG::Modals::GetGift());
             s.click("GiftCollect");
         },
         10},
        {"a free-stars video closed before its end", true,
         [](AdScreens& s) {
             s.click("GameOverFreeStars");
             s.frames(2);
             endTheVideo(s, false);
             // It paid nothing and says why, for a few seconds of real time over the frozen game.
             ASSERT_EQ(s.topWindow(), AG::Modals::GrowlModal());
             EXPECT_EQ(s.engine.findByName(AG::Modals::GrowlModal())->get<GrowlModalHolder>()->MessageText->text,
                       "Watch to the end to earn the reward");
             s.frames(190);
         },
         0},
        {"no video to be had: the wait window's Cancel", false,
         [](AdScreens& s) {
             s.click("GameOverFreeStars");
             s.frames(2);
             ASSERT_EQ(s.topWindow(), AG::Modals::AdLoad());
             s.click("AdLoadCancel");
         },
         0},
        {"the free-stars offer declined", false,
         [](AdScreens& s) {
             s.click("GameOverContinue");
             s.frames(2);
             ASSERT_EQ(s.topWindow(), AG::Modals::FreeStars());
             s.click("FreeStarsClose");
         },
         0},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        AdScreens s;
        loseTheGame(s, 20, p.videosLoaded);
        GM* gm = s.gm();
        p.run(s);
        s.frames(30);
        EXPECT_EQ(s.stars(), 20 + p.paid);
        EXPECT_EQ(gm->state, GameState::GAMEOVER);
        EXPECT_EQ(s.timeScale(), 0.0f) << "the board stands still behind the game-over window";
        EXPECT_EQ(s.topWindow(), AG::Modals::GameOver());

        // And Continue still works once the stars are there.
        AG::Instance().pref.StarCount = 30;
        s.click("GameOverContinue");
        s.frames(20);
        EXPECT_EQ(s.gm(), gm);
        EXPECT_EQ(gm->state, GameState::RUNNING);
        EXPECT_EQ(s.timeScale(), 1.0f);
        EXPECT_EQ(s.topWindow(), "");
        EXPECT_EQ(s.stars(), 0);
    }
}

TEST(GameStaysOver, DuringTheCountdownAWindowClosingKeepsTheSlowMotion) {
    AdScreens s;
    s.open(AG::Scenes::Start);
    s.gm()->GameOver();
    s.frames(2);
    ASSERT_EQ(s.topWindow(), AG::Modals::OneMoreChanceModal());
    s.gameAction()->AdClosed();  // a video closed over the countdown
    s.gameAction()->ResumeGame();
    s.frames(2);
    EXPECT_EQ(s.gm()->state, GameState::GAMEOVER);
    EXPECT_EQ(s.timeScale(), 0.25f);
    EXPECT_EQ(s.topWindow(), AG::Modals::OneMoreChanceModal());
}

TEST(GameStaysOver, EnterOnTheGameOverWindowContinuesOrOffersStarsAndNeverStartsANewGame) {
    for (const int stars : {0, 30}) {
        SCOPED_TRACE(stars);
        const bool enough = stars == 30;
        AdScreens s;
        loseTheGame(s, stars, false);
        GM* gm = s.gm();
        const int level = gm->currentLevel;
        s.key(rf::Key::Escape);  // nothing: leaving takes a click on Home
        s.frames(20);
        EXPECT_EQ(s.topWindow(), AG::Modals::GameOver());

        s.key(rf::Key::Enter);
        s.frames(20);
        EXPECT_EQ(s.scene(), AG::Scenes::Start);
        EXPECT_EQ(s.gm(), gm) << "the scene was not loaded again";
        EXPECT_EQ(gm->currentLevel, level);
        EXPECT_EQ(gm->state, enough ? GameState::RUNNING : GameState::GAMEOVER);
        EXPECT_EQ(s.topWindow(), enough ? std::string() : std::string(AG::Modals::FreeStars()));
    }
}

}  // namespace
