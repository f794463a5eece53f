// Continuing a lost game, through the game's real "One More Chance", "Game Over" and "Free Stars"
// windows: for 30 stars or after a reward video, the three lowest brick rows go and the game runs
// on; too few stars offer free stars instead. Also mended here: a round that ended during the game
// over gives the aim back on continuing, and the brick that slid off the board goes too. The
// continues run in the game's real "Start" scene; the mended cases need the hand-built board's parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/platform_test_support.h"
#include "common/round_scene.h"
#include "common/start_scene.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"

using namespace rowfall;

namespace {

using round_test::kLaunchY;
using round_test::RoundScene;
using start_test::StartScene;

/// A running game on an empty board, `stars` in the balance, with the real windows or without.
void startWithWindows(RoundScene& s, int stars, bool windows = true) {
    s.withWindows = windows;
    s.build();
    s.frames(1);
    s.clearBoard();
    s.frames(1);
    s.gm().updateStarCount(stars);
}
/// The same in the real scene, whose windows are the game's own.
void startWithWindows(StartScene& s, int stars) {
    s.build();
    s.frames(1);
    s.clearBoard();
    s.frames(1);
    s.gm().updateStarCount(stars);
}

/// Every live brick stands in the grid cell its Cell names.
bool everyBrickOnTheGrid(const RoundScene& s) {
    for (Target* t : s.engine.findAll<Target>()) {
        const Cell* cell = t->object().get<Cell>();
        if (!cell || s.gm().objectAt(cell->row, cell->column) != &t->object()) return false;
    }
    return true;
}

TEST(ContinueForStars, ThirtyStarsClearThreeBrickRowsAndResumeTwentyNineOfferFreeStars) {
    for (int stars : {29, 30}) {
        SCOPED_TRACE(stars);
        const bool enough = stars == 30;
        StartScene s;
        startWithWindows(s, stars);
        NormalGM& gm = s.gm();
        // Brick rows 0, 1, 2 and 4 (row 3 holds only a pick-up), a pick-up beside the bricks.
        rf::Ref<rf::SceneObject> low = s.placeBrick(0, 2, 4);
        rf::Ref<rf::SceneObject> second = s.placeBrick(1, 5, 6);
        rf::Ref<rf::SceneObject> third = s.placeBrick(2, 0, 3);
        rf::Ref<rf::SceneObject> third2 = s.placeBrick(2, 7, 2);
        rf::Ref<rf::SceneObject> kept = s.placeBrick(4, 4, 9);
        rf::Ref<rf::SceneObject> guard = s.placeFeature(1, 1, AG::Features::FeatureGuard);
        rf::Ref<rf::SceneObject> star = s.placeFeature(3, 6, AG::Features::FeatureStar);
        s.frames(1);
        gm.HomeSaveProgress();
        ASSERT_TRUE(rf::files::exists(AG::Files::GameSave));
        const int score = gm.score;

        gm.GameOver();
        EXPECT_FALSE(rf::files::exists(AG::Files::GameSave));
        EXPECT_TRUE(s.isOpen(AG::Modals::OneMoreChanceModal()));
        // Nobody watches the video: the countdown ends in the game-over window, game time stops.
        ASSERT_TRUE(s.runUntil([&] { return s.isOpen(AG::Modals::GameOver()); }, 10.0f));
        s.frames(1);
        EXPECT_EQ(s.engine.time().scale(), 0.0f);

        rf::test::LogCapture log;
        s.listener(AG::Modals::GameOver()).GameOverContinueClicked();
        s.frames(1);
        EXPECT_EQ(s.isOpen(AG::Modals::FreeStars()), !enough);
        EXPECT_EQ(s.isOpen(AG::Modals::GameOver()), !enough);
        EXPECT_EQ(AG::Instance().pref.StarCount, enough ? 0 : 29);
        if (!enough) {
            EXPECT_TRUE(logged(log, "Not enough star!"));
            EXPECT_EQ(gm.state, GameState::GAMEOVER);
            EXPECT_TRUE(low && second && third && third2 && kept);
            // Declining the free stars leaves the game-over window where it was.
            s.listener(AG::Modals::FreeStars()).CloseClicked();
            s.frames(1);
            EXPECT_TRUE(logged(log, "NOOP"));
            EXPECT_TRUE(s.isOpen(AG::Modals::GameOver()));
            EXPECT_EQ(gm.state, GameState::GAMEOVER);
            continue;
        }
        EXPECT_TRUE(logged(log, "PlayLastRowKillerOrThorUsed"));
        EXPECT_EQ(gm.state, GameState::RUNNING);
        EXPECT_EQ(s.engine.time().scale(), 1.0f);
        EXPECT_EQ(s.starText(), "0");
        EXPECT_FALSE(low);
        EXPECT_FALSE(second);
        EXPECT_FALSE(third);
        EXPECT_FALSE(third2);
        EXPECT_TRUE(kept);
        EXPECT_TRUE(guard && star) << "pick-ups stay";
        EXPECT_EQ(gm.score, score + 4 + 6 + 3 + 2);
        EXPECT_EQ(gm.levelTargetCount, 1);
        rf::Settings::resetForRoot();
        EXPECT_EQ(rf::settings().getInt(Preferences::STAR_COUNT, -1), 0);

        // The lost game's save stays gone after the continue, until the player next leaves.
        s.seconds(1.0f);
        EXPECT_FALSE(rf::files::exists(AG::Files::GameSave));
        s.engine.quit();
        EXPECT_TRUE(rf::files::exists(AG::Files::GameSave));
    }
}

TEST(ContinueFromVideo, TheCountdownWindowClosesAndNeverEndsTheGameAfterwards) {
    StartScene s;
    startWithWindows(s, 3);
    NormalGM& gm = s.gm();
    rf::Ref<rf::SceneObject> low = s.placeBrick(0, 2, 4);
    rf::Ref<rf::SceneObject> kept = s.placeBrick(5, 4, 9);
    s.frames(1);
    gm.GameOver();
    s.seconds(1.0f);
    ASSERT_TRUE(s.isOpen(AG::Modals::OneMoreChanceModal()));

    rf::test::LogCapture log;
    gm.ContinueAfterGameOverFromAd();  // the reward of the continue video
    s.frames(1);
    EXPECT_TRUE(gm.IsContinueRewardAdWatched);
    EXPECT_FALSE(s.isOpen(AG::Modals::OneMoreChanceModal()));
    EXPECT_EQ(gm.state, GameState::RUNNING);
    EXPECT_EQ(s.engine.time().scale(), 1.0f);
    EXPECT_EQ(AG::Instance().pref.StarCount, 3) << "the video paid for it";
    EXPECT_FALSE(low);
    EXPECT_FALSE(kept) << "up to three brick rows go, wherever they stand";

    // Long after the countdown would have ended: no game-over window.
    s.seconds(10.0f);
    EXPECT_FALSE(s.isOpen(AG::Modals::GameOver()));
    EXPECT_FALSE(logged(log, "PlayGameOver"));
    EXPECT_EQ(gm.state, GameState::RUNNING);

    // A second reward arriving now finds no lost game: refused, nothing cleared.
    rf::Ref<rf::SceneObject> late = s.placeBrick(3, 3, 5);
    gm.ContinueAfterGameOverFromAd();
    EXPECT_TRUE(late && !late->destroyed());
}

TEST(ContinueMended, ARoundThatEndedDuringTheGameOverGivesTheAimBack) {
    RoundScene s;
    // No countdown window here: it would stop game time before the slowed ball is back.
    startWithWindows(s, 30, false);
    NormalGM& gm = s.gm();
    s.placeBrick(8, 1, 40);
    s.placeBrick(8, 6, 40);
    gm.MoveBall({gm.cellPosition(0, 3).x, kLaunchY, 0.0f});
    s.frames(1);
    const int level = gm.currentLevel;

    s.fire({0.35f, 1.0f});
    s.frames(3);
    ASSERT_FALSE(gm.isCurrentRoundFinished);
    gm.GameOver();  // a brick touched "Danger" while the ball was out
    ASSERT_TRUE(s.runUntil([&] { return gm.collectedBallCount == gm.activeBallCount; }, 60.0f));
    s.frames(2);
    // The round is over but did not end: no row, no advance, and no aim.
    EXPECT_EQ(gm.currentLevel, level);
    EXPECT_FALSE(gm.isCurrentRoundFinished);
    EXPECT_FALSE(s.liner->activeSelf());
    EXPECT_FALSE(s.moveBallObject->activeSelf());

    gm.GameOverContinueClicked();
    s.frames(1);
    EXPECT_EQ(gm.state, GameState::RUNNING);
    EXPECT_TRUE(gm.isCurrentRoundFinished);
    EXPECT_TRUE(s.liner->activeSelf());
    EXPECT_TRUE(s.moveBallObject->activeSelf());
    EXPECT_FALSE(s.circuitBreaker->activeSelf());
    EXPECT_TRUE(s.lastRowKillerButton->interactable);
    EXPECT_TRUE(s.halfReducerButton->interactable);
    EXPECT_EQ(s.ballCounterText(), "x1");
    EXPECT_EQ(gm.currentLevel, level);
    EXPECT_EQ(s.sceneBall->position(), gm.firstBallPosition);

    // And the game plays on: the next shot is taken and its round ends as usual.
    s.fire({-0.3f, 1.0f});
    s.frames(1);
    EXPECT_FALSE(gm.isCurrentRoundFinished);
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 60.0f));
    EXPECT_EQ(gm.currentLevel, level + 1);
}

TEST(ContinueMended, TheBrickThatSlidOffTheBoardGoesEvenWhenTheGridNoLongerNamesIt) {
    RoundScene s;
    startWithWindows(s, 30);
    NormalGM& gm = s.gm();
    rf::Ref<rf::SceneObject> bottom = s.placeBrick(0, 3, 5);
    rf::Ref<rf::SceneObject> above = s.placeBrick(1, 3, 7);
    rf::Ref<rf::SceneObject> high = s.placeBrick(9, 5, 2);
    s.frames(1);

    // The advance: the row-0 brick slides into the game-over area, the one above takes its cell.
    gm.moveAllOneStepForward();
    ASSERT_TRUE(s.runUntil([&] { return gm.state == GameState::GAMEOVER; }, 5.0f));
    ASSERT_EQ(gm.objectAt(0, 3), above.get());
    ASSERT_FALSE(everyBrickOnTheGrid(s));

    const int score = gm.score;
    gm.GameOverContinueClicked();
    s.frames(1);
    EXPECT_FALSE(bottom);
    EXPECT_FALSE(above);
    EXPECT_FALSE(high) << "the third brick row is row 8 now";
    EXPECT_EQ(gm.score, score + 5 + 7 + 2);
    EXPECT_EQ(gm.levelTargetCount, 0);
    EXPECT_TRUE(everyBrickOnTheGrid(s));
    s.seconds(3.0f);
    EXPECT_EQ(gm.state, GameState::RUNNING);
}

}  // namespace
