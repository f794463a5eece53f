// Pick-ups and boosters in the real frame loop: real volleys through line, guard and mirror
// pick-ups (the line's flash, its hits, removal at the next advance), the mirror split and its
// return to the pool, and both boosters through the game's real purchase and free-stars windows.
// The booster windows run in the game's real "Start" scene; the volleys fly in the hand-built board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "common/round_scene.h"
#include "common/start_scene.h"
#include "platform/store/settings.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using round_test::kLaunchY;
using round_test::RoundScene;
using start_test::StartScene;

/// A started game on an empty board with `balls` balls, all waiting under column `column`.
void emptyBoardWithBalls(RoundScene& s, int balls, int column) {
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    s.clearBoard();
    s.frames(1);
    for (int i = 1; i < balls; ++i) gm.AddNewBall();
    gm.MoveBall({gm.cellPosition(0, column).x, kLaunchY, 0.0f});
}

/// Fires straight up and plays the round to its end.
void playStraightUp(RoundScene& s) {
    s.fire({0.0f, 1.0f});
    s.frames(1);
    ASSERT_FALSE(s.gm().isCurrentRoundFinished);
    ASSERT_TRUE(s.runUntil([&] { return s.gm().isCurrentRoundFinished; }, 60.0f));
}

rf::Vec2 velocityOf(const Ball& b) { return b.rb->velocity(); }

// ---------------------------------------------------------------------------------------------
// Line pick-ups

TEST(FeatureLines, TenBallsThroughAHorizontalLineHitEveryBrickOfItsRowOncePerPass) {
    RoundScene s;
    emptyBoardWithBalls(s, 10, 3);
    NormalGM& gm = s.gm();
    // The row of the line, bricks left and right of the balls' column; one brick elsewhere.
    rf::Ref<rf::SceneObject> line = s.placeFeature(5, 3, AG::Features::FeatureHorizontal);
    std::vector<Target*> row;
    for (int c : {0, 1, 5, 7}) row.push_back(s.placeBrick(5, c, 50)->get<Target>());
    Target* elsewhere = s.placeBrick(7, 6, 50)->get<Target>();
    const int score = gm.score;
    s.frames(1);
    FeatureCross* cross = line->get<FeatureCross>();
    ASSERT_NE(cross->lineRenderer.get(), nullptr);
    EXPECT_FALSE(cross->isLineShown()) << "hidden until a ball goes through";

    rf::test::LogCapture log;
    s.fire({0.0f, 1.0f});
    ASSERT_TRUE(s.runUntil([&] { return cross->isLineShown(); }, 5.0f));
    // The line runs across the row, at its height, in front of the board.
    const rf::LineRenderer& drawn = *cross->lineRenderer;
    EXPECT_FLOAT_EQ(drawn.start.x, -5.0f);
    EXPECT_FLOAT_EQ(drawn.end.x, 5.0f);
    EXPECT_FLOAT_EQ(drawn.start.y, gm.cellPosition(5, 3).y);
    EXPECT_FLOAT_EQ(drawn.start.z, -1.0f);
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 60.0f));

    // Straight up and straight back down: every ball went through the line twice.
    const int passes = countLogged(log, "PlayHitLineFeatures");
    EXPECT_EQ(passes, 20);
    for (Target* t : row) EXPECT_EQ(t->score, 50 - passes);
    EXPECT_EQ(elsewhere->score, 50);
    EXPECT_EQ(gm.score, score + 4 * passes);

    // The round's advance took the used line away; the bricks came down a row.
    EXPECT_FALSE(line);
    EXPECT_EQ(gm.objectAt(4, 3), nullptr);
    EXPECT_EQ(gm.objectAt(4, 0), &row[0]->object());
    ASSERT_EQ(gm.featureCrosses.size(), 1u);
    EXPECT_FALSE(gm.featureCrosses[0]);
}

TEST(FeatureLines, TheFlashLastsThreeTenthsOfASecondAndTheRowLineFollowsTheSlide) {
    RoundScene s;
    emptyBoardWithBalls(s, 1, 0);
    NormalGM& gm = s.gm();
    rf::SceneObject* line = s.placeFeature(6, 2, AG::Features::FeatureHorizontal);
    s.frames(1);
    FeatureCross& cross = *line->get<FeatureCross>();

    cross.drawLine();
    EXPECT_TRUE(cross.isUsedAtLeastOnce);
    s.seconds(0.25f);
    EXPECT_TRUE(cross.isLineShown());
    cross.drawLine();  // a second ball: the line stays for the full time from this hit
    s.seconds(0.25f);
    EXPECT_TRUE(cross.isLineShown());
    s.seconds(0.1f);
    EXPECT_FALSE(cross.isLineShown());

    // A fresh, unused line moves down with the board and its line goes with it.
    rf::SceneObject* fresh = s.placeFeature(6, 5, AG::Features::FeatureHorizontal);
    s.frames(1);
    FeatureCross& freshCross = *fresh->get<FeatureCross>();
    gm.moveAllOneStepForward();
    EXPECT_TRUE(line->destroyed()) << "used: removed by the advance";
    s.seconds(0.6f);
    const float midway = fresh->position().y;
    EXPECT_LT(midway, gm.cellPosition(6, 5).y);
    EXPECT_GT(midway, gm.cellPosition(5, 5).y);
    EXPECT_FLOAT_EQ(freshCross.lineRenderer->start.y, midway);
    s.seconds(0.8f);
    EXPECT_FLOAT_EQ(freshCross.lineRenderer->end.y, gm.cellPosition(5, 5).y);
    EXPECT_EQ(gm.objectAt(5, 5), fresh);
    EXPECT_FALSE(freshCross.isUsedAtLeastOnce);
}

TEST(FeatureLines, EachKindHitsItsRowItsColumnOrBothOnceAndNothingElse) {
    struct Case {
        const char* kind;
        bool row;
        bool column;
    };
    const Case cases[] = {
        {AG::Features::FeatureHorizontal, true, false},
        {AG::Features::FeatureVertical, false, true},
        {AG::Features::FeatureCross, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RoundScene s;
        emptyBoardWithBalls(s, 1, 0);
        NormalGM& gm = s.gm();
        rf::SceneObject* pickUp = s.placeFeature(4, 3, c.kind);
        Target* sameRow = s.placeBrick(4, 6, 5)->get<Target>();
        Target* sameColumn = s.placeBrick(9, 3, 5)->get<Target>();
        Target* columnBelow = s.placeBrick(1, 3, 5)->get<Target>();
        Target* neither = s.placeBrick(6, 5, 5)->get<Target>();
        Target* breaks = s.placeBrick(4, 0, 1)->get<Target>();
        s.frames(1);
        const int score = gm.score;
        gm.isCurrentRoundFinished = false;  // a ball of a volley in flight

        rf::test::LogCapture log;
        gm.FeatureCross(*pickUp);  // what a ball entering it calls
        EXPECT_EQ(countLogged(log, "PlayHitLineFeatures"), 1);
        EXPECT_EQ(sameRow->score, c.row ? 4 : 5);
        EXPECT_EQ(breaks->isKilled, c.row);
        EXPECT_EQ(sameColumn->score, c.column ? 4 : 5);
        EXPECT_EQ(columnBelow->score, c.column ? 4 : 5);
        EXPECT_EQ(neither->score, 5);
        EXPECT_EQ(gm.score, score + (c.row ? 2 : 0) + (c.column ? 2 : 0));
        FeatureCross& cross = *pickUp->get<FeatureCross>();
        EXPECT_TRUE(cross.isUsedAtLeastOnce);
        EXPECT_TRUE(cross.isLineShown());
        // One line: along the column for the vertical kind, along the row otherwise.
        const rf::LineRenderer& l = *cross.lineRenderer;
        if (c.row) {
            EXPECT_FLOAT_EQ(l.start.y, l.end.y);
        } else {
            EXPECT_FLOAT_EQ(l.start.x, gm.cellPosition(4, 3).x);
            EXPECT_FLOAT_EQ(l.start.y, 10.0f);
            EXPECT_FLOAT_EQ(l.end.y, -10.0f);
        }
        EXPECT_FALSE(pickUp->destroyed()) << "stays for the rest of the round";
    }
}

// ---------------------------------------------------------------------------------------------
// Guard

TEST(FeatureGuards, AGuardGivesOneBounceOffTheBottomAndIsNotTakenAgainOnceSpent) {
    RoundScene s;
    emptyBoardWithBalls(s, 1, 2);
    NormalGM& gm = s.gm();
    rf::Ref<rf::SceneObject> guardPickUp = s.placeFeature(3, 2, AG::Features::FeatureGuard);
    s.frames(1);
    Ball& ball = *s.sceneBall->get<Ball>();

    rf::test::LogCapture log;
    playStraightUp(s);
    // Up through the guard (armed), down through it again (armed once more, sound again), one
    // bounce off the bottom (spent), up and down through it again (nothing), then the landing.
    EXPECT_EQ(countLogged(log, "PlayHitGuardFeature"), 2);
    EXPECT_EQ(countLogged(log, "guard spent on the bottom wall"), 1);
    EXPECT_EQ(gm.currentLevel, 2);
    EXPECT_FALSE(ball.isFeatureGuardEnabled);
    EXPECT_FALSE(ball.isFeatureGuardUsedOnce) << "reset at the end of the round";
    EXPECT_FALSE(guardPickUp) << "used: removed by the advance";
    EXPECT_FALSE(gm.featureGuards.at(0));
}

TEST(FeatureGuards, ABallCarryingAnUnspentGuardKeepsItAndASpentOneIsNotRearmed) {
    struct Case {
        bool enabled;
        bool spent;
        bool sound;
        bool enabledAfter;
    };
    const Case cases[] = {
        {false, false, true, true},   // a plain ball takes the guard
        {true, false, true, true},    // already guarded: the sound again, still one guard
        {false, true, false, false},  // spent this round: nothing more for this ball
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enabled " << c.enabled << " spent " << c.spent);
        RoundScene s;
        emptyBoardWithBalls(s, 1, 0);
        rf::SceneObject* pickUp = s.placeFeature(3, 2, AG::Features::FeatureGuard);
        s.frames(1);
        Ball& ball = *s.sceneBall->get<Ball>();
        ball.isFeatureGuardEnabled = c.enabled;
        ball.isFeatureGuardUsedOnce = c.spent;
        rf::test::LogCapture log;
        s.gm().FeatureGuard(ball, *pickUp);
        EXPECT_TRUE(pickUp->get<FeatureGuard>()->isUsedAtLeastOnce);
        EXPECT_EQ(countLogged(log, "PlayHitGuardFeature"), c.sound ? 1 : 0);
        EXPECT_EQ(ball.isFeatureGuardEnabled, c.enabledAfter);
        EXPECT_EQ(ball.isFeatureGuardUsedOnce, c.spent);
        EXPECT_EQ(ball.OwnGuard && ball.OwnGuard->activeSelf(), c.enabledAfter);
    }
}

// ---------------------------------------------------------------------------------------------
// Mirror

TEST(FeatureMirrors, AMirrorSplitsABallAt45DegreesAndTheRoundCountsAndReturnsTheSmallBall) {
    RoundScene s;
    emptyBoardWithBalls(s, 1, 3);
    NormalGM& gm = s.gm();
    rf::Ref<rf::SceneObject> mirror = s.placeFeature(2, 3, AG::Features::FeatureMirror);
    s.frames(1);
    Ball& ball = *s.sceneBall->get<Ball>();
    const int pooled = GM::BallPool()->Count();

    rf::test::LogCapture log;
    s.fire({0.0f, 1.0f});
    ASSERT_TRUE(s.runUntil([&] { return !gm.smallBalls.empty(); }, 5.0f));
    s.frames(1);  // the speed keeping has run on both
    ASSERT_EQ(gm.smallBalls.size(), 1u);
    Ball& extra = *gm.smallBalls[0];
    EXPECT_EQ(gm.activeBallCount, 2);
    EXPECT_EQ(GM::BallPool()->Count(), pooled - 1);
    EXPECT_TRUE(extra.object().activeSelf());
    EXPECT_TRUE(extra.isFeatureMirrorClone);
    EXPECT_FALSE(ball.isFeatureMirrorClone);
    for (Ball* b : {&ball, &extra}) {
        EXPECT_TRUE(b->isFeatureMirrorUsedOnce);
        EXPECT_FLOAT_EQ(b->object().localScale().x, 0.7f);
        EXPECT_EQ(b->object().layer(), rf::kLayerSmallBall);
        EXPECT_NEAR(velocityOf(*b).length(), Ball::INITIAL_SPEED, 1e-3f);
    }
    // Up became up-left for the ball, up-right for the extra one.
    const float d = Ball::INITIAL_SPEED / std::sqrt(2.0f);
    EXPECT_NEAR(velocityOf(ball).x, -d, 1e-2f);
    EXPECT_NEAR(velocityOf(ball).y, d, 1e-2f);
    EXPECT_NEAR(velocityOf(extra).x, d, 1e-2f);
    EXPECT_NEAR(velocityOf(extra).y, d, 1e-2f);
    EXPECT_LT(rf::distance(extra.object().position(), mirror->position()), 0.5f);

    // The round waits for both; then the extra ball goes back to the pool, the ball to full size.
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 60.0f));
    EXPECT_EQ(countLogged(log, "PlayHitMirrorFeature"), 1);
    EXPECT_EQ(gm.collectedBallCount, 2);
    EXPECT_TRUE(gm.smallBalls.empty());
    EXPECT_EQ(GM::BallPool()->Count(), pooled);
    EXPECT_FALSE(extra.object().activeSelf());
    EXPECT_FLOAT_EQ(ball.object().localScale().x, 1.0f);
    EXPECT_EQ(ball.object().layer(), rf::kLayerBall);
    EXPECT_FALSE(ball.isFeatureMirrorUsedOnce);
    EXPECT_EQ(gm.balls.size(), 1u);
    EXPECT_EQ(s.ballCounterText(), "x1");
    EXPECT_FALSE(mirror) << "used: removed by the advance";
}

TEST(FeatureMirrors, ABallSplitByOneMirrorPassesASecondUnchanged) {
    RoundScene s;
    emptyBoardWithBalls(s, 1, 4);
    NormalGM& gm = s.gm();
    rf::Ref<rf::SceneObject> first = s.placeFeature(2, 4, AG::Features::FeatureMirror);
    // On the up-left path the split ball takes from the first mirror.
    rf::Ref<rf::SceneObject> second = s.placeFeature(3, 3, AG::Features::FeatureMirror);
    s.frames(1);

    rf::test::LogCapture log;
    playStraightUp(s);
    EXPECT_FALSE(second) << "it was entered, so it was used and removed";
    EXPECT_FALSE(first);
    EXPECT_EQ(countLogged(log, "PlayHitMirrorFeature"), 1);
    EXPECT_EQ(gm.activeBallCount, 2);
    EXPECT_EQ(gm.collectedBallCount, 2);
    EXPECT_EQ(gm.currentLevel, 2);
}

TEST(FeatureMirrors, AMirrorEnteredByABallAlreadySplitChangesNothingButIsUsed) {
    RoundScene s;
    emptyBoardWithBalls(s, 1, 4);
    NormalGM& gm = s.gm();
    rf::SceneObject* mirror = s.placeFeature(2, 4, AG::Features::FeatureMirror);
    s.frames(1);
    Ball& ball = *s.sceneBall->get<Ball>();
    ball.isFeatureMirrorUsedOnce = true;  // split earlier in this round
    const int pooled = GM::BallPool()->Count();

    rf::test::LogCapture log;
    s.fire({0.0f, 1.0f});
    ASSERT_TRUE(s.runUntil([&] { return mirror->get<FeatureMirror>()->isUsedAtLeastOnce; }, 5.0f));
    s.frames(1);
    EXPECT_EQ(countLogged(log, "PlayHitMirrorFeature"), 0);
    EXPECT_TRUE(gm.smallBalls.empty());
    EXPECT_EQ(gm.activeBallCount, 1);
    EXPECT_EQ(GM::BallPool()->Count(), pooled);
    EXPECT_FLOAT_EQ(ball.object().localScale().x, 1.0f);
    EXPECT_NEAR(velocityOf(ball).x, 0.0f, 1e-3f);
    EXPECT_GT(velocityOf(ball).y, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Boosters, through the real windows

enum class Booster { CleanLastRow, HalfBricks };

void press(StartScene& s, Booster b) {
    if (b == Booster::CleanLastRow) {
        s.gm().LastRowKiller();
    } else {
        s.gm().HalfReducer();
    }
}

TEST(Boosters, TooFewStarsOfferFreeStarsAndChargeNothingEnoughOpenThePurchase) {
    struct Case {
        Booster booster;
        int stars;
        bool purchase;
        const char* title;
        const char* cost;
    };
    const Case cases[] = {
        {Booster::CleanLastRow, 9, false, "", ""},
        {Booster::CleanLastRow, 10, true, "Clean Last Row", "10"},
        {Booster::HalfBricks, 19, false, "", ""},
        {Booster::HalfBricks, 20, true, "Half Bricks", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.booster == Booster::CleanLastRow ? "Clean Last Row" : "Half Bricks") << " with " << c.stars);
        StartScene s;  // its windows are the game's own
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        AG::Instance().pref.StarCount = c.stars;
        const std::vector<Target*> before = StartScene::bricksOf(s.row(8));
        ASSERT_FALSE(before.empty());

        press(s, c.booster);
        s.frames(1);
        // The game stands still behind whichever window opened.
        EXPECT_EQ(gm.state, GameState::PAUSE);
        EXPECT_EQ(s.engine.time().scale(), 0.0f);
        EXPECT_EQ(s.isOpen(AG::Modals::BuyConfirm()), c.purchase);
        EXPECT_EQ(s.isOpen(AG::Modals::FreeStars()), !c.purchase);
        if (c.purchase) {
            const BuyConfirmHolder& holder = *s.window(AG::Modals::BuyConfirm())->get<BuyConfirmHolder>();
            EXPECT_EQ(holder.nameText->text, c.title);
            EXPECT_EQ(holder.costText->text, c.cost);
            s.listener(AG::Modals::BuyConfirm()).CloseClicked();  // declined
        } else {
            s.listener(AG::Modals::FreeStars()).CloseClicked();
        }
        s.frames(1);
        EXPECT_EQ(gm.state, GameState::RUNNING);
        EXPECT_EQ(s.engine.time().scale(), 1.0f);
        EXPECT_EQ(AG::Instance().pref.StarCount, c.stars);
        EXPECT_EQ(StartScene::bricksOf(s.row(8)), before);
        for (Target* t : before) EXPECT_EQ(t->score, 1);
    }
}

TEST(Boosters, ConfirmedBoostersChangeTheBoardAndChargeOnlyWhenThereWereBricks) {
    struct Case {
        Booster booster;
        bool bricks;  // otherwise a board of pick-ups only
        int starsAfter;
        int scoreGain;
    };
    const Case cases[] = {
        {Booster::CleanLastRow, true, 15, 1 + 5},  // the lowest brick row (row 2) goes, counters scored
        {Booster::CleanLastRow, false, 25, 0},
        {Booster::HalfBricks, true, 5, 1 + 3 + 4},  // 1, 5, 8 become broken, 2, 4
        {Booster::HalfBricks, false, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.booster == Booster::CleanLastRow ? "Clean Last Row" : "Half Bricks")
                                          << (c.bricks ? " on bricks" : " on pick-ups only"));
        StartScene s;  // its windows are the game's own
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        s.clearBoard();
        s.frames(1);
        gm.updateStarCount(25);
        rf::SceneObject* star = s.placeFeature(2, 3, AG::Features::FeatureStar);
        rf::SceneObject* mirror = s.placeFeature(1, 6, AG::Features::FeatureMirror);
        rf::Ref<Target> one;
        rf::Ref<Target> five;
        rf::Ref<Target> eight;
        if (c.bricks) {
            one = s.placeBrick(2, 0, 1)->get<Target>();
            five = s.placeBrick(2, 5, 5)->get<Target>();
            eight = s.placeBrick(4, 6, 8)->get<Target>();
        }
        s.frames(1);
        const int score = gm.score;

        press(s, c.booster);
        s.frames(1);
        ASSERT_TRUE(s.isOpen(AG::Modals::BuyConfirm()));
        s.listener(AG::Modals::BuyConfirm()).OKClicked();
        s.frames(1);
        EXPECT_FALSE(s.isOpen(AG::Modals::BuyConfirm()));
        EXPECT_EQ(gm.state, GameState::RUNNING);
        EXPECT_EQ(s.engine.time().scale(), 1.0f);
        EXPECT_EQ(AG::Instance().pref.StarCount, c.starsAfter);
        EXPECT_EQ(s.starText(), std::to_string(c.starsAfter));
        EXPECT_EQ(gm.score, score + c.scoreGain);
        // Pick-ups are never touched by a booster.
        EXPECT_EQ(gm.objectAt(2, 3), star);
        EXPECT_EQ(gm.objectAt(1, 6), mirror);
        if (c.bricks && c.booster == Booster::CleanLastRow) {
            EXPECT_FALSE(one) << "broken and gone";
            EXPECT_FALSE(five);
            EXPECT_EQ(eight->score, 8);
            EXPECT_EQ(gm.levelTargetCount, 1);
        } else if (c.bricks) {
            EXPECT_FALSE(one);
            EXPECT_EQ(five->score, 2);
            EXPECT_EQ(eight->score, 4);
            EXPECT_EQ(gm.levelTargetCount, 2);
            EXPECT_EQ(gm.levelTotalTargetScore, 6);
        }
        // The balance is on disk at once, not at the next save of something else.
        rf::Settings::resetForRoot();
        EXPECT_EQ(rf::settings().getInt(Preferences::STAR_COUNT, -1), c.starsAfter);
    }
}

TEST(Boosters, AStarPickUpAddsAStarAndSavesIt) {
    RoundScene s;
    emptyBoardWithBalls(s, 1, 1);
    AG::Instance().pref.StarCount = 4;
    rf::Ref<rf::SceneObject> star = s.placeFeature(5, 1, AG::Features::FeatureStar);
    s.frames(1);
    playStraightUp(s);
    EXPECT_FALSE(star);
    EXPECT_EQ(AG::Instance().pref.StarCount, 5);
    EXPECT_EQ(s.starText(), "5");
    rf::Settings::resetForRoot();
    EXPECT_EQ(rf::settings().getInt(Preferences::STAR_COUNT, -1), 5);
}

}  // namespace
