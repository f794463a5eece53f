// The round cycle of GM through the real frame loop, real physics and the real balls and bricks:
// the volley's timing and counter labels, refused shots, landing and the launch point, collecting
// balls mid-volley, the accelerator, the end of a round and a round that ends after a game over;
// then the first frame's set-up with partners missing, and the booster handlers. The set-up and
// the confirmed boosters run in the game's real "Start" scene; the rest in the hand-built board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "common/round_scene.h"
#include "common/start_scene.h"
#include "platform/store/settings.h"

using namespace rowfall;

namespace {

using round_test::kDt;
using round_test::kLaunchY;
using round_test::kOrigin;
using round_test::RoundScene;
using start_test::StartScene;

// The raw pointers own nothing and are a snapshot: a ball added to the list later is not in it. An
// empty reference would come through as null, and the callers dereference each entry without a
// check.
std::vector<Ball*> ballsOf(const std::vector<rf::Ref<Ball>>& list) {
    std::vector<Ball*> out;
    for (const rf::Ref<Ball>& b : list) out.push_back(b.get());
    return out;
}

// Counts the balls in motion by `isStopped`. A ball that has landed is stopped again, so the
// result equals the number launched only until the first one comes home.
int launched(const GM& gm) {
    return static_cast<int>(
        std::count_if(gm.balls.begin(), gm.balls.end(), [](const rf::Ref<Ball>& b) { return b && !b->isStopped; }));
}

/// A started first game (level 1, two bricks in row 8) with `extraBalls` more balls.
class RoundCycleTest : public ::testing::Test {
  protected:
    // The frame has to run before any ball is added, because the game does its set-up in its first
    // frame and reaches RUNNING there. The game brings one ball of its own, so start(4) gives a
    // volley of five.
    void start(int extraBalls) {
        s.build();
        s.frames(1);
        ASSERT_EQ(s.gm().state, GameState::RUNNING);
        for (int i = 0; i < extraBalls; ++i) s.gm().AddNewBall();
    }
    // GoogleTest builds a new fixture for each test, so each one gets its own scene and nothing
    // carries over from a previous round.
    RoundScene s;
};

TEST_F(RoundCycleTest, VolleyLaunchesOneBallEvery40msAndCountsDownTheWaitingBalls) {
    start(4);
    NormalGM& gm = s.gm();
    gm.showBallCount();
    EXPECT_EQ(s.ballCounterText(), "x5");

    // A 5 ms step puts eight frames between two launches 40 ms apart, so each launch falls in a
    // frame of its own and its time is known to within one step.
    const float dt = 0.005f;
    s.fire({0.3f, 1.0f});
    s.engine.runFrame(dt);  // the game manager takes the shot after this frame's updates
    const double shotAt = s.engine.time().now();
    ASSERT_FALSE(gm.isCurrentRoundFinished);
    // Taking the shot moves the added balls from `newBalls` into `balls`: 1 + 4 = 5, and
    // `newBalls` is left empty.
    ASSERT_EQ(gm.balls.size(), 5u);
    EXPECT_TRUE(gm.newBalls.empty());
    EXPECT_EQ(gm.activeBallCount, 5);

    std::vector<double> launchTimes;
    std::vector<std::string> labels;
    int seen = 0;
    // The limit of one second of game time keeps a volley that never finishes from looping
    // forever; the size check below then fails instead.
    while (!gm.isFireFinished && s.engine.time().now() - shotAt < 1.0) {
        s.engine.runFrame(dt);
        const int now = launched(gm);
        if (now > seen) {
            ASSERT_EQ(now, seen + 1) << "two balls left in one frame";
            seen = now;
            launchTimes.push_back(s.engine.time().now() - shotAt);
            labels.push_back(s.ballCounterText());
        }
    }
    ASSERT_EQ(launchTimes.size(), 5u);
    EXPECT_EQ(labels, (std::vector<std::string>{"x4", "x3", "x2", "x1", "x0"}));
    for (std::size_t i = 0; i < launchTimes.size(); ++i) {
        // The first ball also waits its 40 ms, hence i + 1: the launches are due at 40, 80, 120,
        // 160 and 200 ms. A launch is noticed only at the end of its frame, so it may read up to
        // one step late; 1e-4 covers rounding.
        EXPECT_NEAR(launchTimes[i], 0.04 * static_cast<double>(i + 1), dt + 1e-4) << i;
    }
    EXPECT_TRUE(gm.isFireFinished);
    EXPECT_FALSE(s.ballCounter->activeSelf());
    // All from the same point in the same direction.
    const rf::Vec2 v0 = gm.balls[0]->rb->velocity();
    // The expression is the 2D cross product, which is zero for parallel vectors whatever their
    // speeds. It compares launch directions only while no ball has bounced, so it is checked as
    // soon as the last one is out.
    for (Ball* b : ballsOf(gm.balls)) {
        const rf::Vec2 v = b->rb->velocity();
        EXPECT_NEAR(v.x * v0.y - v.y * v0.x, 0.0f, 1e-2f);
    }
}

TEST_F(RoundCycleTest, TheRoundPhasesShowAndHideTheControls) {
    start(0);
    NormalGM& gm = s.gm();
    // Between rounds both flags are true. A shot clears both; `isFireFinished` comes back when the
    // last ball has left, `isCurrentRoundFinished` only when the balls are home.
    EXPECT_TRUE(gm.isCurrentRoundFinished && gm.isFireFinished);
    EXPECT_FALSE(s.circuitBreaker->activeSelf());
    EXPECT_TRUE(s.startAnimation->activeSelf());

    s.fire({0.2f, 1.0f});
    s.frames(1);
    EXPECT_FALSE(s.liner->activeSelf());
    EXPECT_FALSE(s.moveBallObject->activeSelf());
    EXPECT_TRUE(s.circuitBreaker->activeSelf());
    EXPECT_FALSE(s.startAnimation->activeSelf());
    EXPECT_FALSE(s.lastRowKillerButton->interactable);
    EXPECT_FALSE(s.halfReducerButton->interactable);
    EXPECT_FALSE(gm.isCurrentRoundFinished);
    EXPECT_FALSE(gm.isFireFinished);

    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }));
    EXPECT_TRUE(s.liner->activeSelf());
    EXPECT_TRUE(s.moveBallObject->activeSelf());
    EXPECT_FALSE(s.circuitBreaker->activeSelf());
    EXPECT_TRUE(s.lastRowKillerButton->interactable);
    EXPECT_TRUE(s.halfReducerButton->interactable);
    EXPECT_TRUE(s.ballCounter->activeSelf());
    EXPECT_EQ(s.ballCounterText(), "x1");
}

TEST_F(RoundCycleTest, AShotWhileTheRoundRunsStartsNothing) {
    start(2);
    NormalGM& gm = s.gm();
    s.fire({0.0f, 1.0f});
    // Three balls need 120 ms to leave, so after 0.2 s the volley is over while the round still
    // runs. That is the state wanted here: `isFireFinished` alone must not be enough to allow
    // another shot.
    s.seconds(0.2f);
    ASSERT_TRUE(gm.isFireFinished);
    ASSERT_FALSE(gm.isCurrentRoundFinished);

    // The capture starts just before the call, so the message it finds comes from this refused
    // shot and not from the valid one above.
    rf::test::LogCapture log;
    gm.Fire();
    EXPECT_TRUE(logged(log, "FIRE CONDITION FAILED!"));
    s.frames(10);
    EXPECT_EQ(gm.activeBallCount, 3);
    EXPECT_TRUE(gm.isFireFinished);  // no second volley started
}

TEST_F(RoundCycleTest, TheFirstBallBackSetsTheLaunchPointAndTheOthersGlideThere) {
    start(3);
    NormalGM& gm = s.gm();
    s.fire({0.45f, 1.0f});
    s.frames(1);
    // The first landing: its x becomes the launch point while the others are still in the air.
    ASSERT_TRUE(s.runUntil([&] { return gm.collectedBallCount > 0; }));
    // A copy is taken now because the later checks must show that the second, third and fourth
    // landings leave the launch point where the first one put it.
    const rf::Vec3 launch = gm.firstBallPosition;
    EXPECT_FLOAT_EQ(launch.y, kLaunchY);
    // The launch point must lie clearly away from x = 0; otherwise the checks below could pass
    // even if the landing had set nothing.
    EXPECT_GT(std::fabs(launch.x), 0.1f);

    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }));
    EXPECT_EQ(gm.collectedBallCount, 4);
    EXPECT_EQ(gm.firstBallPosition, launch);
    for (Ball* b : ballsOf(gm.balls)) {
        // The comparison is exact on purpose: a ball has to end on the launch point itself, not
        // merely near it, or the next volley would not leave from a single point.
        EXPECT_EQ(b->object().position(), launch);
        EXPECT_TRUE(b->isStopped && b->isCollected);
    }
    EXPECT_EQ(s.ballCounter->position(), (launch + rf::Vec3{0.0f, 0.6f, 0.0f}));
}

TEST_F(RoundCycleTest, CollectWithSevenOfTenBallsWaitingCountsThemAtOnceAndGlidesTheRestHome) {
    start(9);
    NormalGM& gm = s.gm();
    const rf::Vec3 launch = gm.firstBallPosition;
    s.fire({0.6f, 1.0f});
    s.frames(1);
    // Small steps are needed to stop between two launches: the third ball leaves at about 120 ms
    // and the fourth at 160 ms. The three extra frames add only 15 ms, so the fourth is still
    // waiting when the balls are called back.
    ASSERT_TRUE(s.runUntil([&] { return launched(gm) == 3; }, 1.0f, 0.005f));
    s.frames(3, 0.005f);  // the third one is on its way too, the fourth still waits
    ASSERT_EQ(launched(gm), 3);
    std::vector<Ball*> flying;
    for (Ball* b : ballsOf(gm.balls))
        if (!b->isStopped) flying.push_back(b);
    ASSERT_EQ(flying.size(), 3u);

    std::vector<float> xs;
    for (Ball* b : flying) xs.push_back(b->object().position().x);
    const double collectedAt = s.engine.time().now();
    gm.CollectBalls();
    ASSERT_TRUE(s.runUntil([&] { return gm.isFireFinished; }, 1.0f, 0.005f));
    // The seven balls that never left are counted at once, 10 - 3 = 7, which also ends the firing.
    // The three in flight are added only when they reach the launch point, giving the 10 checked
    // at the end.
    EXPECT_EQ(gm.collectedBallCount, 7);
    EXPECT_EQ(launched(gm), 3);  // nobody else left
    // Calling the balls back takes away their physics velocity; from here on the glide moves them,
    // not the simulation.
    for (Ball* b : flying) EXPECT_EQ(b->rb->velocity(), rf::Vec2{});

    // Just before the merge (0.5 s): they have dropped straight down to the launch line.
    ASSERT_TRUE(s.runUntil([&] { return s.engine.time().now() - collectedAt >= 0.49; }, 1.0f, 0.005f));
    for (std::size_t i = 0; i < flying.size(); ++i) {
        EXPECT_NEAR(flying[i]->object().position().y, kLaunchY, 0.02f);
        // An unchanged x shows that the drop is purely vertical. The next check makes this
        // meaningful: each ball is still off the launch point's x, so the sideways move has yet to
        // come.
        EXPECT_NEAR(flying[i]->object().position().x, xs[i], 1e-4f);
        EXPECT_GT(std::fabs(xs[i] - launch.x), 0.05f);
    }
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 5.0f));
    EXPECT_EQ(gm.collectedBallCount, 10);
    EXPECT_EQ(gm.currentLevel, 2);
    EXPECT_EQ(gm.firstBallPosition, launch);  // no ball had landed: the launch point stays
    for (Ball* b : ballsOf(gm.balls)) EXPECT_EQ(b->object().position(), launch);
    // The balls are reused in the next volley, so each one that was called back must end the round
    // with its collider on, or it would pass through bricks and walls.
    for (Ball* b : flying) EXPECT_TRUE(b->rb->colliderEnabled());
}

TEST_F(RoundCycleTest, CollectBeforeTheFirstBallLeavesEndsTheRound) {
    start(2);
    NormalGM& gm = s.gm();
    s.fire({0.0f, 1.0f});
    // One 5 ms frame is enough for the shot to be taken but far less than the 40 ms before the
    // first launch, so the call comes with every ball still waiting.
    s.frames(1, 0.005f);
    gm.CollectBalls();
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 2.0f, 0.005f));
    EXPECT_EQ(launched(gm), 0);
    EXPECT_EQ(gm.currentLevel, 2);
    EXPECT_TRUE(gm.isFireFinished);
}

TEST_F(RoundCycleTest, AcceleratorAddsTenUpToThirtyFiveAndTheNextRoundStartsAtFifteen) {
    start(1);
    NormalGM& gm = s.gm();
    const AcceleratorMove& slide = *s.accelerator->get<AcceleratorMove>();
    s.fire({0.3f, 1.0f});
    // Both balls must be in flight first, since the test also checks that a new speed reaches a
    // ball already moving and not just later launches.
    s.frames(10);  // both balls are out
    std::vector<float> speeds;
    for (int i = 0; i < 3; ++i) {
        gm.AcceleratorClicked();
        speeds.push_back(gm.shot().speed);
    }
    // From the starting 15, the clicks give 25 and 35; the third would give 45 but is held at 35.
    EXPECT_EQ(speeds, (std::vector<float>{25.0f, 35.0f, 35.0f}));
    s.frames(1);
    EXPECT_NEAR(gm.balls[0]->rb->velocity().length(), 35.0f, 1e-3f);

    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }));
    EXPECT_EQ(gm.shot().speed, Ball::INITIAL_SPEED);
    EXPECT_FALSE(slide.slideIn);
}

TEST_F(RoundCycleTest, TheAcceleratorSlidesInOnlyIfTheRoundStillRunsTwoSecondsAfterTheShot) {
    start(0);
    NormalGM& gm = s.gm();
    const AcceleratorMove& slide = *s.accelerator->get<AcceleratorMove>();
    // With the bricks gone nothing but the walls can deflect the ball, so the length of the round
    // depends on the shot alone.
    s.clearBoard();
    // A flat shot on an empty board bounces between the side walls for longer than 2 s.
    s.fire({1.0f, 0.5f});
    s.frames(1);
    // 1.9 s and then 0.2 s more place the two checks on either side of the 2 s mark. The round
    // must still be running at both, or the slide would be tested for the wrong reason.
    s.seconds(1.9f);
    ASSERT_FALSE(gm.isCurrentRoundFinished);
    EXPECT_FALSE(slide.slideIn);
    s.seconds(0.2f);
    ASSERT_FALSE(gm.isCurrentRoundFinished);
    EXPECT_TRUE(slide.slideIn);
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }));
    EXPECT_FALSE(slide.slideIn);

    // A round called back at once is over before the 2 s are up.
    s.fire({1.0f, 0.5f});
    s.frames(1);
    s.seconds(0.1f);
    gm.CollectBalls();
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 1.9f));
    s.seconds(0.5f);
    EXPECT_FALSE(slide.slideIn);
}

TEST_F(RoundCycleTest, TheEndOfARoundRaisesTheLevelAndSlidesTheNewRowIntoRowEight) {
    start(0);
    NormalGM& gm = s.gm();
    // References are kept instead of plain pointers because the shot may break these bricks before
    // they are looked at again; the loop below skips those that are gone.
    std::vector<rf::Ref<rf::SceneObject>> firstRow;
    for (rf::SceneObject* o : s.row(8)) firstRow.emplace_back(o);
    s.fire({0.35f, 1.0f});
    s.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }));
    EXPECT_EQ(gm.currentLevel, 2);
    EXPECT_EQ(s.scoreText(), "2");

    // The old row moved to row 7; the level-2 row is in row 8 at once and arrives there 1.2 s later.
    for (const rf::Ref<rf::SceneObject>& o : firstRow) {
        if (!o || o->destroyed()) continue;  // broken by the shot
        EXPECT_EQ(o->get<Cell>()->row, 7);
    }
    const std::vector<rf::SceneObject*> newRow = s.row(8);
    const std::vector<Target*> bricks = RoundScene::bricksOf(newRow);
    ASSERT_EQ(bricks.size(), 2u);
    for (Target* t : bricks) EXPECT_EQ(t->score, 2);
    EXPECT_EQ(std::count_if(newRow.begin(), newRow.end(),
                            [](rf::SceneObject* o) { return o->compareTag(AG::Features::FeatureBall); }),
              1);
    // Two bricks and one ball pick-up are certain, so the limit of four leaves room for at most
    // one further object.
    EXPECT_LE(newRow.size(), 4u);
    // The wait runs just past the 1.2 s slide. Rows are one unit high, so row 8 rests at the
    // origin's y plus 8.
    s.seconds(1.3f);
    for (rf::SceneObject* o : newRow) EXPECT_FLOAT_EQ(o->position().y, kOrigin.y + 8.0f);
}

TEST_F(RoundCycleTest, ARoundEndingAfterAGameOverDoesNotAdvanceTheBoard) {
    start(2);
    NormalGM& gm = s.gm();
    s.fire({0.35f, 1.0f});
    s.seconds(0.2f);
    ASSERT_FALSE(gm.isCurrentRoundFinished);
    gm.GameOver();
    ASSERT_EQ(gm.state, GameState::GAMEOVER);
    std::vector<rf::Ref<rf::SceneObject>> board;
    for (int r = 0; r < gm.rowCount(); ++r)
        for (rf::SceneObject* o : s.row(r)) board.emplace_back(o);

    rf::test::LogCapture log;
    // Slow motion: the balls still come back, four times slower.
    ASSERT_TRUE(s.runUntil([&] { return gm.collectedBallCount == gm.activeBallCount; }, 60.0f));
    // The condition above turns true when the last ball is counted; these frames give the
    // end-of-round code time to run, so its log line can be checked.
    s.frames(2);
    EXPECT_TRUE(logged(log, "GM.currentRoundFinished()"));
    EXPECT_EQ(gm.currentLevel, 1);
    EXPECT_TRUE(s.row(9).empty());
    for (const rf::Ref<rf::SceneObject>& o : board) {
        if (!o || o->destroyed()) continue;  // broken by the shot
        EXPECT_EQ(o->get<Cell>()->row, 8);
    }
    // The end-of-round code ran, as the log shows, yet the flag stays false, so the lost game does
    // not become ready for another shot.
    EXPECT_FALSE(gm.isCurrentRoundFinished);
}

TEST_F(RoundCycleTest, DraggingTheLaunchPointMovesTheWaitingBallsAndTheCounter) {
    start(2);
    NormalGM& gm = s.gm();
    gm.MoveBall({-2.5f, kLaunchY, 0.0f});
    EXPECT_EQ(gm.firstBallPosition, (rf::Vec3{-2.5f, kLaunchY, 0.0f}));
    EXPECT_EQ(gm.balls[0]->object().position(), (rf::Vec3{-2.5f, kLaunchY, 0.0f}));
    EXPECT_EQ(s.ballCounter->position(), (rf::Vec3{-2.5f, kLaunchY + 0.6f, 0.0f}));

    // The new balls are placed when the volley starts: all leave from the dragged point.
    s.fire({0.0f, 1.0f});
    s.frames(1);
    // Only x is compared: the shot goes straight up, so a ball that had already left would still
    // have the dragged x.
    for (Ball* b : ballsOf(gm.balls)) EXPECT_FLOAT_EQ(b->object().position().x, -2.5f);
}

// ---------------------------------------------------------------------------------------------
// The first frame's set-up

TEST(RoundSetUp, AMissingBoosterButtonCircuitBreakerOrAcceleratorStopsTheSetUp) {
    struct Case {
        const char* tag;
        // The log text to expect; an empty string means that the case checks no message.
        const char* line;
        // True if the set-up must break off. The game then stays in PAUSE and no first row is
        // dealt, which the two last checks of the loop read.
        bool stops;
    };
    const Case cases[] = {
        {"HalfReducer", "HalfReducer is null!", true}, {"CircuitBreaker", "CircuitBreaker is null!", true},
        {"Accelerator", "Accelerator is null!", true}, {"LastRowKiller", "", false},
        {"Liner", "drawLine is null!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        StartScene s;
        s.build();
        s.engine.findByTag(c.tag)->destroy();  // gone for the finds of the first frame
        rf::test::LogCapture log;
        s.frames(1);
        if (*c.line) {
            EXPECT_TRUE(logged(log, c.line));
        }
        EXPECT_EQ(s.gm().state, c.stops ? GameState::PAUSE : GameState::RUNNING);
        EXPECT_EQ(s.row(8).empty(), c.stops);
    }
}

// ---------------------------------------------------------------------------------------------
// Boosters (their windows are placeholders that decline at once, so the game resumes)

TEST(RoundBoosters, TooFewStarsOpenTheFreeStarsWindowEnoughOpenThePurchase) {
    struct Case {
        bool lastRow;
        int stars;
        const char* window;
    };
    // Each booster is tried one star short of its price and at exactly its price, 10 for the last
    // row and 20 for the halving, so a balance equal to the price must count as enough.
    const Case cases[] = {
        {true, 9, "ShowNotEnoughStarModal"},
        {true, 10, "ShowBuyConfirmModal"},
        {false, 19, "ShowNotEnoughStarModal"},
        {false, 20, "ShowBuyConfirmModal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.lastRow ? "Clean Last Row" : "Half Bricks") << " with " << c.stars);
        RoundScene s;
        s.build();
        s.frames(1);
        AG::Instance().pref.StarCount = c.stars;
        rf::test::LogCapture log;
        if (c.lastRow) {
            s.gm().LastRowKiller();
        } else {
            s.gm().HalfReducer();
        }
        EXPECT_TRUE(logged(log, "PauseGame"));
        EXPECT_TRUE(logged(log, c.window));
        // No frame runs between the call and this check: pausing, opening the window, declining
        // and resuming all happen inside the booster call.
        EXPECT_EQ(s.gm().state, GameState::RUNNING);  // declined: resumed
        EXPECT_EQ(s.engine.time().scale(), 1.0f);
        // Opening either window costs nothing; stars are taken only by the Perform methods tested
        // below.
        EXPECT_EQ(AG::Instance().pref.StarCount, c.stars);
    }
}

TEST(RoundBoosters, CleanLastRowChargesOnlyWhenABrickRowWasThere) {
    StartScene s;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    AG::Instance().pref.StarCount = 25;
    s.clearBoard();
    s.frames(1);
    // A star pick-up alone in row 0 does not make a brick row, so the first call must find nothing
    // to clear and leave the 25 stars alone.
    s.placeFeature(0, 2, AG::Features::FeatureStar);
    gm.PerformLastRowKiller();
    EXPECT_EQ(AG::Instance().pref.StarCount, 25);
    EXPECT_EQ(gm.state, GameState::RUNNING);

    s.placeBrick(1, 4, 12);
    s.placeBrick(2, 4, 3);
    const int score = gm.score;
    // The lowest row holding a brick is row 1, so its brick goes and row 2 stays. The price takes
    // 25 stars to 15, and the score grows by the brick's remaining counter, 12.
    gm.PerformLastRowKiller();
    EXPECT_EQ(AG::Instance().pref.StarCount, 15);
    EXPECT_EQ(s.starText(), "15");
    EXPECT_EQ(gm.score, score + 12);
    EXPECT_EQ(gm.objectAt(1, 4), nullptr);
    EXPECT_NE(gm.objectAt(2, 4), nullptr);
    // The new balance must also be in the stored settings, not just in memory, or the spent stars
    // would be back after a restart.
    EXPECT_EQ(rf::settings().getInt(Preferences::STAR_COUNT, 0), 15);
}

TEST(RoundBoosters, HalfBricksHalvesEveryCounterAndScoresTheDifference) {
    StartScene s;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    AG::Instance().pref.StarCount = 20;
    s.clearBoard();
    s.frames(1);
    // The three counters cover the edge cases: 1 halves to 0 and kills the brick, the odd 5 rounds
    // down to 2, and the even 8 becomes 4.
    rf::SceneObject* one = s.placeBrick(3, 0, 1);
    rf::SceneObject* five = s.placeBrick(3, 3, 5);
    rf::SceneObject* eight = s.placeBrick(5, 6, 8);
    const int score = gm.score;
    gm.PerformHalfReducer();
    EXPECT_TRUE(one->get<Target>()->isKilled);
    EXPECT_EQ(five->get<Target>()->score, 2);
    EXPECT_EQ(eight->get<Target>()->score, 4);
    // The score gains what each counter lost: 1 - 0 = 1, 5 - 2 = 3 and 8 - 4 = 4, so 8 in all.
    EXPECT_EQ(gm.score, score + 1 + 3 + 4);
    EXPECT_EQ(AG::Instance().pref.StarCount, 0);
    EXPECT_EQ(gm.state, GameState::RUNNING);
}

}  // namespace
