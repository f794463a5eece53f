// Ball, BottomWall, Zone and MoveBall in the real frame loop with the real physics, against the real
// game manager operations (a test subclass fills in the mode's eight operations and records them).
#include "round/ball.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aiming/draw_line.h"
#include "common/platform_test_support.h"
#include "common/stub_gm.h"
#include "foundation/object_pool.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "round/features.h"
#include "round/gm.h"

using namespace rowfall;

namespace {

using rf::test::kFrame;
constexpr float kLaunchLine = 0.4f;  // launch line: 0.4 above the bottom wall's top face (y = 0)
// Tolerance for values that come out of the physics or the glide. Positions the code sets
// outright, such as a landed ball's, are compared with == instead.
constexpr float kEps = 1e-3f;

/// The mode's operations, recorded. The test scene has none of the game screen's partners, so the
/// first frame only starts a round; everything balls call on the game manager is the real code.
class BallRecordingGM : public rowfall::test::StubGM {
  public:
    // Overwrites the state and both round flags on the first frame, so a test that wants other
    // values sets them after its first frames(1).
    void onFirstFrame() override {
        state = GameState::RUNNING;
        isCurrentRoundFinished = false;
        isFireFinished = true;
    }
};

/// What a ball's object heard from the physics, with the ball's velocity right after each hit.
struct ContactLog : rf::Script<ContactLog> {
    struct Hit {
        std::string tag;
        // Read inside the collision callback, so it holds the outcome of that one hit, before
        // later frames change the motion. It stays zero when the object has no BallBody.
        rf::Vec2 velocityAfter;
    };
    std::vector<Hit> hits;
    void onCollisionBegin(const rf::Contact& c) override {
        const rf::BallBody* body = object().get<rf::BallBody>();
        hits.push_back({std::string(c.otherTag), body ? body->velocity() : rf::Vec2{}});
    }
    [[nodiscard]] int count(const std::string& tag) const {
        int n = 0;
        for (const Hit& h : hits) n += h.tag == tag ? 1 : 0;
        return n;
    }
};

class BallTest : public ::testing::Test {
  protected:
    BallTest() {
        gm = &engine.create("GM").add<BallRecordingGM>();
        gm->setDefaultBallPositionY(kLaunchLine);
        buildTemplate();
    }

    // A closed box: side walls at x = +-4, ceiling at y = 10, bottom wall's top face at y = 0.
    void arena() {
        // Shapes take half sizes, so the inner face of this wall is at -4.5 + 0.5 = -4. The side
        // walls reach from y = -1 to 11 and the ceiling and floor from x = -5 to 5, so the corners
        // overlap and leave no gap.
        solid("Wall", {-4.5f, 5.0f}, {0.5f, 6.0f});
        solid("Wall", {4.5f, 5.0f}, {0.5f, 6.0f});
        solid("Wall", {0.0f, 10.5f}, {5.0f, 0.5f});
        solid("WallBottom", {0.0f, -0.5f}, {5.0f, 0.5f});
    }
    // `half` is half the width and height. `tag` doubles as the object's name, and ContactLog
    // counts hits by it.
    rf::SceneObject& solid(const char* tag, rf::Vec2 pos, rf::Vec2 half) {
        rf::SceneObject& o = engine.create(tag);
        o.setTag(tag);
        o.setPosition({pos.x, pos.y, 0.0f});
        o.add<rf::Collider>(rf::Shape::box(half.x, half.y));
        return o;
    }
    rf::SceneObject& area(const char* tag, rf::Vec2 pos, rf::Shape shape) {
        rf::SceneObject& o = engine.create(tag);
        o.setTag(tag);
        o.setPosition({pos.x, pos.y, 0.0f});
        // The second argument makes the collider a trigger: a ball passes through it and is not
        // bounced, unlike the colliders made by solid().
        o.add<rf::Collider>(std::move(shape), true);
        return o;
    }

    // The ball template as the catalogue holds it: inactive, with its guard child.
    void buildTemplate() {
        rf::SceneObject& t = engine.create("BallTemplate");
        t.setActive(false);
        t.setTag("Ball");
        t.setLayer(rf::kLayerBall);
        t.add<rf::BallBody>(0.25f);
        t.add<rf::SpriteRenderer>();
        rf::SceneObject& guard = engine.create(Ball::kOwnGuardName, &t);
        guard.add<rf::SpriteRenderer>();
        // The template's Ball points at the template's own guard child. A copy has to end up
        // pointing at its own child instead, which the guard test checks by looking at both
        // objects.
        t.addWith<Ball>([&guard](Ball& b) { b.OwnGuard = &guard; });
        ballTemplate = &t;
    }
    Ball& newBall(rf::Vec2 at) {
        // Balls are copied from the template through the game manager, the way the game does it.
        // Making one also puts the shared speed back to 15, so a test that wants another speed
        // sets it after this call.
        rf::SceneObject& o = gm->make(*ballTemplate, {at.x, at.y, 0.0f});
        return *o.get<Ball>();
    }
    static rf::BallBody& body(Ball& b) { return *b.object().get<rf::BallBody>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Input has to be advanced before the frame that reads it. Tests that inject a touch
            // spell out these two calls themselves, because the touch must go in between them.
            engine.input().beginFrame();
            engine.runFrame(kFrame);
        }
    }
    /// Runs frames until `done` holds; false if it never did within `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 900) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default of 900 frames is 15 seconds of play at 60 frames per second.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frames(1);
        }
        // Without this last check, a condition met by the final frame would be reported as a
        // failure.
        return done();
    }

    rf::Engine engine;
    rf::test::TempDataFolder data;
    BallRecordingGM* gm = nullptr;
    rf::SceneObject* ballTemplate = nullptr;

  private:
};

// ---------------------------------------------------------------------------------------------
// Launch and speed keeping

TEST_F(BallTest, LaunchFollowsTheAimAtTheSharedSpeedAndTheAcceleratorActsWithinOneFrame) {
    arena();
    const rf::Vec2 aims[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {-3.0f, 0.3f}};
    for (const rf::Vec2 aim : aims) {
        SCOPED_TRACE(testing::Message() << "aim (" << aim.x << ", " << aim.y << ")");
        // The pass before this one left the shared speed at 25.
        gm->setBallSpeed(Ball::INITIAL_SPEED);
        Ball& ball = newBall({0.0f, kLaunchLine});
        Ball& resting = newBall({2.0f, kLaunchLine});
        // The resting ball is put in the volley too, so the accelerator has the chance to give it
        // a speed and the checks below can show that it does not.
        gm->balls = {&ball, &resting};
        frames(1);

        ball.makeFire(aim.normalized());
        EXPECT_FALSE(ball.isStopped);
        EXPECT_FALSE(ball.isCollected);
        EXPECT_FALSE(body(ball).isKinematic());
        EXPECT_EQ(body(ball).gravityScale(), 0.0f);
        // Three frames at 15 units per second cover 0.75 units, and the later one at 25 adds about
        // 0.42. The ball is still well short of the side walls at 4 units, so no bounce changes
        // its direction before the checks.
        frames(3);

        const rf::Vec2 v = body(ball).velocity();
        EXPECT_NEAR(v.length(), 15.0f, kEps);
        const rf::Vec2 dir = aim.normalized();
        EXPECT_NEAR(v.normalized().x, dir.x, kEps);
        EXPECT_NEAR(v.normalized().y, dir.y, kEps);

        // The accelerator raises the volley's speed; every moving ball of the volley has it at once.
        gm->AcceleratorClicked();
        frames(1);
        const rf::Vec2 faster = body(ball).velocity();
        EXPECT_NEAR(faster.length(), 25.0f, kEps);
        EXPECT_NEAR(faster.normalized().x, dir.x, kEps);
        EXPECT_NEAR(faster.normalized().y, dir.y, kEps);

        // A ball at rest is never given a speed.
        EXPECT_EQ(body(resting).velocity(), rf::Vec2{});
        EXPECT_EQ(resting.object().position(), (rf::Vec3{2.0f, kLaunchLine, 0.0f}));

        ball.object().destroy();
        resting.object().destroy();
        frames(1);
    }
}

TEST_F(BallTest, ANewBallPutsTheSharedSpeedBackTo15EvenWhenThePoolGrows) {
    // Any speed other than 15 would do here: it makes the reset caused by creating balls visible.
    gm->setBallSpeed(35.0f);
    gm->makeBallPool(*ballTemplate, {0.0f, kLaunchLine, 0.0f});
    ObjectPool<Ball>& pool = *gm->ballPool();
    EXPECT_EQ(gm->shot().speed, 15.0f);

    // Raised again because building the pool has just brought it back to 15. Taking exactly
    // kInitialCount balls empties the pool without making it grow, so 35 must survive the loop.
    gm->setBallSpeed(35.0f);
    for (int i = 0; i < ObjectPool<Ball>::kInitialCount; ++i) ASSERT_NE(pool.Pop(), nullptr);
    EXPECT_EQ(gm->shot().speed, 35.0f) << "taking an existing ball creates nothing";

    ASSERT_NE(pool.Pop(), nullptr);  // empty: the pool grows by ten new balls
    EXPECT_EQ(gm->shot().speed, 15.0f);
}

// ---------------------------------------------------------------------------------------------
// The bottom wall: landing, guards, the glide home

TEST_F(BallTest, AGuardedBallBouncesOffTheBottomWallOnceThenLands) {
    arena();
    Ball& ball = newBall({0.0f, kLaunchLine});
    auto& contacts = ball.object().add<ContactLog>();
    gm->balls = {&ball};
    gm->activeBallCount = 2;  // another ball is still out: the round goes on
    frames(1);
    // Looked up by name on the copy itself, so the checks are about this ball's child and not
    // about whatever its OwnGuard points to.
    ASSERT_NE(ball.object().findChild(Ball::kOwnGuardName), nullptr);
    EXPECT_FALSE(ball.object().findChild(Ball::kOwnGuardName)->activeSelf()) << "hidden at creation";

    ball.featureGuard();
    rf::SceneObject* guard = ball.object().findChild(Ball::kOwnGuardName);
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->activeSelf());
    EXPECT_TRUE(ballTemplate->findChild(Ball::kOwnGuardName)->activeSelf())
        << "the copy hid and showed its own guard, not the template's";

    // Shot straight up, the ball keeps x = 0, hits the ceiling and comes back to the floor. That
    // is about 19 units at 15 per second, some 77 frames, so two such trips fit easily in the
    // frame limits.
    ball.makeFire({0.0f, 1.0f});
    ASSERT_TRUE(runUntil([&] { return contacts.count("WallBottom") == 1; }));
    EXPECT_FALSE(ball.isStopped);
    EXPECT_TRUE(ball.isFeatureGuardUsedOnce);
    EXPECT_FALSE(ball.isFeatureGuardEnabled);
    EXPECT_FALSE(guard->activeSelf());
    EXPECT_GT(body(ball).velocity().y, 0.0f) << "it bounced back up";
    EXPECT_EQ(gm->collectedBallCount, 0);

    // The guard was spent on the first contact, so the second one is a real landing.
    ASSERT_TRUE(runUntil([&] { return ball.isStopped; }));
    EXPECT_EQ(contacts.count("WallBottom"), 2);
    // The height is exactly the launch line, not the point where the ball touched the wall:
    // landing puts the ball there.
    EXPECT_EQ(ball.object().position(), (rf::Vec3{0.0f, kLaunchLine, 0.0f}));
    EXPECT_EQ(body(ball).velocity(), rf::Vec2{});
    EXPECT_TRUE(body(ball).isKinematic());
    // The first ball back becomes the launch point and is counted in.
    EXPECT_EQ(gm->firstBallPosition, ball.object().position());
    EXPECT_TRUE(ball.isCollected);
    EXPECT_EQ(gm->collectedBallCount, 1);

    frames(60);
    EXPECT_EQ(contacts.count("WallBottom"), 2) << "a landed ball stays put";
    EXPECT_EQ(ball.object().position(), (rf::Vec3{0.0f, kLaunchLine, 0.0f}));
}

TEST_F(BallTest, TheFirstBallBackSetsTheLaunchPointAndTheOthersGlideThereAt10UnitsPerSecond) {
    arena();
    Ball& first = newBall({-1.0f, kLaunchLine});
    Ball& second = newBall({1.0f, kLaunchLine});
    gm->balls = {&first, &second};
    frames(1);
    // The counts are set by hand, as no volley was fired through the game manager. The round ends
    // when the collected count reaches this 2.
    gm->activeBallCount = 2;
    gm->collectedBallCount = 0;

    first.makeFire({0.0f, 1.0f});
    frames(5);
    // Both balls fly the same height at the same speed, so the five frames of lead decide that
    // `first` lands first and sets the launch point at x = -1.
    second.makeFire({0.0f, 1.0f});

    ASSERT_TRUE(runUntil([&] { return second.isStopped; }));
    EXPECT_TRUE(first.isCollected);
    EXPECT_EQ(gm->firstBallPosition, (rf::Vec3{-1.0f, kLaunchLine, 0.0f}));
    EXPECT_TRUE(second.isMoveToPosition);
    EXPECT_FALSE(second.isCollected);
    // The second ball has landed but is still gliding, so it is not counted yet and the round must
    // stay open.
    EXPECT_EQ(gm->newRounds, 0);
    // It landed at x = 1 and took its first glide step in the same frame.
    EXPECT_NEAR(second.object().position().x, 1.0f - 10.0f * kFrame, kEps);
    EXPECT_EQ(second.object().position().y, kLaunchLine);
    EXPECT_EQ(body(second).velocity(), rf::Vec2{});

    // Two units at 10 per second: 12 frames in all, then it counts itself in and the round ends.
    frames(10);
    // Eleven steps of 1/6 unit have been taken: 1 - 1.8333 = -0.8333. One more step of 1/6 reaches
    // -1.
    EXPECT_NEAR(second.object().position().x, 1.0f - 11.0f * 10.0f * kFrame, kEps);
    EXPECT_TRUE(second.isMoveToPosition);
    frames(1);
    EXPECT_FALSE(second.isMoveToPosition);
    // Exact equality: the glide ends on the launch point itself, with no rounding left over from
    // its twelve steps.
    EXPECT_EQ(second.object().position(), (rf::Vec3{-1.0f, kLaunchLine, 0.0f}));
    EXPECT_EQ(gm->collectedBallCount, 2);
    EXPECT_EQ(gm->newRounds, 1);
    EXPECT_TRUE(gm->isCurrentRoundFinished);
}

// ---------------------------------------------------------------------------------------------
// Trigger areas: zones and pick-ups

TEST_F(BallTest, AZoneMakesTheBallDropWithoutBouncingAndItsMaterialStaysForTheNextLaunch) {
    rf::test::LogCapture log;
    arena();
    // The pass without a zone is the control: the same shot against the same wall must reflect, so
    // the difference in the other pass comes from the zone.
    for (const bool withZone : {false, true}) {
        SCOPED_TRACE(withZone ? "with a zone" : "without a zone");
        rf::Ref<rf::SceneObject> zone;
        if (withZone) {
            // The area covers x from -4 to 4 and y from 3 to 9. A 45-degree shot from (0, 0.4)
            // gets to the right wall at a height of at most about 4.4, which is inside it.
            zone = &area("Zone", {0.0f, 6.0f}, rf::Shape::box(4.0f, 3.0f));
            zone->add<Zone>();
        }
        Ball& ball = newBall({0.0f, kLaunchLine});
        auto& contacts = ball.object().add<ContactLog>();
        gm->balls = {&ball};
        gm->activeBallCount = 2;
        gm->collectedBallCount = 0;
        frames(1);
        ball.makeFire(rf::Vec2{1.0f, 1.0f}.normalized());

        // The 45-degree shot meets the right wall inside the zone, if there is one.
        ASSERT_TRUE(runUntil([&] { return contacts.count("Wall") >= 1; }));
        ASSERT_EQ(contacts.hits.front().tag, "Wall");
        const rf::Vec2 afterSideWall = contacts.hits.front().velocityAfter;
        if (withZone) {
            EXPECT_NEAR(afterSideWall.x, 0.0f, kEps) << "zero bounce keeps only the motion along the wall";
            EXPECT_EQ(body(ball).gravityScale(), 1.0f);
            EXPECT_EQ(body(ball).material().bounciness, 0.0f);
        } else {
            EXPECT_LT(afterSideWall.x, -1.0f) << "the normal material reflects";
            EXPECT_EQ(body(ball).gravityScale(), 0.0f);
            EXPECT_EQ(body(ball).material().bounciness, 1.0f);
        }

        if (withZone) {
            // Drops earlier lines, so the report searched for below must have been written after
            // the ball hit the side wall.
            log.clear();
            ASSERT_TRUE(runUntil([&] { return ball.isStopped; }));
            EXPECT_EQ(contacts.count("WallBottom"), 1);
            bool zoneReported = false;
            for (const auto& line : log.lines()) zoneReported = zoneReported || line.text == "Zone: Ball";
            EXPECT_TRUE(zoneReported) << "the zone reports the ball leaving it";

            // The next round: gravity goes back to 0 at the launch, the zero-bounce material stays.
            ball.resetBall();
            EXPECT_EQ(body(ball).gravityScale(), 1.0f) << "a reset leaves gravity alone";
            ball.makeFire(rf::Vec2{1.0f, 1.0f}.normalized());
            EXPECT_EQ(body(ball).gravityScale(), 0.0f);
            EXPECT_EQ(body(ball).material().bounciness, 0.0f);
        }
        ball.object().destroy();
        if (zone) zone->destroy();
        frames(1);
    }
}

TEST_F(BallTest, PickUpsAndZonesAreIgnoredWhileTheRoundIsOver) {
    gm->makeBallPool(*ballTemplate, rf::Vec3{0.0f, kLaunchLine, 0.0f});
    arena();
    for (const bool roundOver : {false, true}) {
        SCOPED_TRACE(roundOver ? "round over" : "round running");
        rf::SceneObject& crossObject = area("FeatureCross", {0.0f, 3.0f}, rf::Shape::circle(0.3f));
        auto& cross = crossObject.add<FeatureCross>();
        rf::Ref<rf::SceneObject> ballPickUp = &area("FeatureBall", {0.0f, 5.0f}, rf::Shape::circle(0.3f));
        // This area ends at y = 8.5, which is 8.1 units above the launch line. The 45 frames below
        // allow 11.25 units at 15 per second.
        area("Zone", {0.0f, 8.0f}, rf::Shape::box(1.0f, 0.5f));
        Ball& ball = newBall({0.0f, kLaunchLine});
        gm->newBalls.clear();
        frames(1);
        // The one thing that differs between the passes. makeFire still launches the ball when the
        // round is over, so it crosses the same three areas both times.
        gm->isCurrentRoundFinished = roundOver;
        ball.makeFire({0.0f, 1.0f});
        frames(45);  // far enough to pass all three areas on the way up

        EXPECT_EQ(cross.isUsedAtLeastOnce, !roundOver);
        EXPECT_EQ(static_cast<bool>(ballPickUp), roundOver) << "a taken ball pick-up is destroyed";
        EXPECT_EQ(gm->newBalls.size(), roundOver ? 0u : 1u);
        EXPECT_EQ(body(ball).gravityScale(), roundOver ? 0.0f : 1.0f);

        // Cleanup goes by tag because a pick-up that was taken no longer exists, and a kept
        // pointer to it would dangle.
        for (rf::SceneObject* o : engine.findAllByTag("FeatureCross")) o->destroy();
        for (rf::SceneObject* o : engine.findAllByTag("FeatureBall")) o->destroy();
        for (rf::SceneObject* o : engine.findAllByTag("Zone")) o->destroy();
        ball.object().destroy();
        frames(1);
    }
}

TEST_F(BallTest, TheBottomWallRemovesPickUpsSlidingOffTheBoardButNotBricks) {
    rf::SceneObject& bottom = solid("WallBottom", {0.0f, -0.5f}, {5.0f, 0.5f});
    // Below the board: the trigger area that catches what slides off.
    bottom.add<rf::Collider>(rf::Shape::box(5.0f, 0.5f, {0.0f, -1.0f}), true);
    bottom.add<BottomWall>();
    const struct {
        const char* tag;
        bool removed;
    } cases[] = {{"FeatureBall", true}, {"FeatureMirror", true}, {"Target", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        rf::SceneObject& o = engine.create(c.tag);
        o.setTag(c.tag);
        o.setPosition({0.0f, 1.5f, 0.0f});
        // Pick-ups are triggers and the brick is solid, as the flag says. The string_view matters:
        // comparing two const char* would compare addresses, not text.
        o.add<rf::Collider>(rf::Shape::box(0.4f, 0.4f), std::string_view(c.tag) != "Target");
        rf::Ref<rf::SceneObject> ref = &o;
        frames(1);
        // The target y = -1.5 is the middle of the trigger area, which spans -2 to -1. The move
        // takes 1.2 seconds, or 72 frames, so the 90 frames below leave time for the removal.
        rf::tween::moveTo(o, {0.0f, -1.5f, 0.0f}, 1.2f);
        frames(90);
        EXPECT_EQ(static_cast<bool>(ref), !c.removed);
        if (ref) {
            EXPECT_TRUE(ref->activeSelf());
            ref->destroy();
        }
        frames(1);
    }
}

// ---------------------------------------------------------------------------------------------
// MoveBall: dragging the launch point

TEST_F(BallTest, ADragStartsOnlyWithinHalfAUnitOfTheLaunchBallAndMovesItSidewaysWithoutLimit) {
    rf::test::LogCapture log;
    // 128 pixels per unit, so the touch points below are exact in world units.
    engine.input().setScreenSize({512.0f, 1024.0f});
    // The camera shows 4 units above and below its centre, so 1024 pixels cover 8 units: 128 each.
    engine.create("Camera").add<rf::Camera>().orthographicSize = 4.0f;
    // The world origin is at the screen's centre, (256, 512). For example, world (0.5, 0.5)
    // becomes pixel (320, 576).
    const auto screenOf = [](rf::Vec2 world) { return rf::Vec2{256.0f + 128.0f * world.x, 512.0f + 128.0f * world.y}; };

    Ball& ball = newBall({0.0f, 0.5f});
    rf::SceneObject& highlightObject = engine.create("Highlight");
    auto& highlight = highlightObject.add<rf::SpriteRenderer>();
    auto& drag = engine.create("MoveBall").addWith<MoveBall>([&](MoveBall& m) {
        m.ballTransform = &ball.object();
        m.highlight = &highlight;
    });
    EXPECT_FALSE(highlight.enabled()) << "hidden until a drag starts";
    gm->balls = {&ball};
    frames(1);

    // The reach includes its edge: 0.5 starts a drag and 0.51 does not. The last two offsets are
    // well within reach, so there it is the game state alone that refuses the drag.
    const struct {
        float offsetX;
        GameState state;
        bool starts;
    } cases[] = {
        {0.5f, GameState::RUNNING, true}, {0.51f, GameState::RUNNING, false}, {-0.5f, GameState::RUNNING, true},
        {0.2f, GameState::PAUSE, false},  {0.2f, GameState::GAMEOVER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offsetX << " state " << static_cast<int>(c.state));
        gm->state = c.state;
        // Puts the launch point back to the centre, since a drag in the pass before leaves it at x
        // = 6. The log is cleared afterwards so that the counts below cover this pass alone.
        gm->MoveBall({0.0f, 0.5f, 0.0f});
        log.clear();

        // frames() is not used here because the touch must arrive after beginFrame and before
        // runFrame.
        engine.input().beginFrame();
        engine.input().pointerDown(screenOf({c.offsetX, 0.5f}));
        engine.runFrame(kFrame);
        EXPECT_EQ(drag.isMove, c.starts);
        EXPECT_EQ(highlight.enabled(), c.starts);

        // Held and moved far past the side walls: only x follows the finger.
        engine.input().beginFrame();
        engine.input().pointerMove(screenOf({6.0f, 3.0f}));
        engine.runFrame(kFrame);
        const rf::Vec3 expected = c.starts ? rf::Vec3{6.0f, 0.5f, 0.0f} : rf::Vec3{0.0f, 0.5f, 0.0f};
        EXPECT_EQ(ball.object().position(), expected);
        // The launch point moves together with the ball, so the next volley would start from where
        // the drag left it.
        EXPECT_EQ(gm->firstBallPosition, expected);

        engine.input().beginFrame();
        engine.input().pointerUp(screenOf({6.0f, 3.0f}));
        engine.runFrame(kFrame);
        // Both flags are already down at the end of the frame that saw the release, ready for
        // another drag.
        EXPECT_FALSE(drag.isMove);
        EXPECT_FALSE(drag.isUp);
        EXPECT_FALSE(highlight.enabled());

        int selected = 0, finished = 0;
        for (const auto& line : log.lines()) {
            // Matched by its beginning because more text may follow the colon. The count must be
            // 1, not one per frame, although the finger is held over several frames.
            selected += line.text.starts_with("Ball Selected!:") ? 1 : 0;
            finished += line.text == "Move finished!" ? 1 : 0;
        }
        EXPECT_EQ(selected, c.starts ? 1 : 0);
        EXPECT_EQ(finished, c.starts ? 1 : 0);
    }
}

}  // namespace
