// Colliders and ball bodies on scene objects, run through the real frame loop and Box2D.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace {

using rf::test::kFrame;

struct ContactLog : rf::Script<ContactLog> {
    std::vector<std::string> seen;
    void onCollisionBegin(const rf::Contact& c) override { seen.push_back("hit:" + std::string(c.otherTag)); }
    void onTriggerBegin(const rf::Contact& c) override { seen.push_back("enter:" + std::string(c.otherTag)); }
    void onTriggerEnd(const rf::Contact& c) override { seen.push_back("exit:" + std::string(c.otherTag)); }
};

// Records where the ball stood when it hit, and moves another ball's object from inside the report.
struct HitWatcher : rf::Script<HitWatcher> {
    rf::SceneObject* moveOnHit = nullptr;
    std::vector<rf::Vec3> ballAtHit;
    void onCollisionBegin(const rf::Contact& c) override {
        ballAtHit.push_back(c.other->position());
        if (moveOnHit) moveOnHit->setPosition({9.0f, 9.0f, 0.0f});
    }
};

class PhysicsComponentsTest : public ::testing::Test {
  protected:
    rf::SceneObject& wall(const char* tag, rf::Vec2 pos, rf::Vec2 half) {
        auto& o = engine.create(tag);
        o.setTag(tag);
        o.setPosition({pos.x, pos.y, 0.0f});
        o.add<rf::Collider>(rf::Shape::box(half.x, half.y));
        return o;
    }
    rf::SceneObject& ball(rf::Vec2 pos, rf::Vec2 velocity) {
        auto& o = engine.create("Ball");
        o.setTag("Ball");
        o.setLayer(rf::kLayerBall);
        o.setPosition({pos.x, pos.y, 0.0f});
        auto& body = o.add<rf::BallBody>(0.25f);
        body.setVelocity(velocity);
        o.add<ContactLog>();
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    rf::Engine engine;
};

TEST_F(PhysicsComponentsTest, BallBouncesInBoxAndBothSidesHearTheHit) {
    auto& floor = wall("WallBottom", {0.0f, -5.0f}, {5.0f, 0.5f});
    auto& floorLog = floor.add<ContactLog>();
    wall("Wall", {0.0f, 5.0f}, {5.0f, 0.5f});
    wall("Wall", {-5.0f, 0.0f}, {0.5f, 5.0f});
    wall("Wall", {5.0f, 0.0f}, {0.5f, 5.0f});
    auto& b = ball({0.0f, 0.0f}, {0.0f, -10.0f});
    frames(60);
    const auto& log = b.get<ContactLog>()->seen;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "hit:WallBottom");
    EXPECT_EQ(floorLog.seen.front(), "hit:Ball");
    EXPECT_LT(b.position().y, 4.5f);
    EXPECT_GT(b.position().y, -4.5f);

    // Time scale 0 stops the ball where it is.
    engine.time().setScale(0.0f);
    const rf::Vec3 frozen = b.position();
    frames(30);
    EXPECT_EQ(b.position(), frozen);
}

// A frame takes two steps. The ball that hits in the second one is where that step left it when the
// report is heard (not where the frame began), and every ball object is where its ball is once the
// frame is over, except one that the report moved: that one keeps its new place and its ball goes on
// from there.
TEST_F(PhysicsComponentsTest, BallObjectsShowTheirBallsAtTheirReportsAndAfterTheFrame) {
    auto& target = wall("Wall", {1.0f, 0.0f}, {0.5f, 0.5f});
    auto& watcher = target.add<HitWatcher>();
    auto& hitter = ball({0.0f, 0.0f}, {24.0f, 0.0f});  // 0.2 a step: touches x = 0.25 in the second
    auto& free = ball({-3.0f, 3.0f}, {0.0f, -6.0f});   // meets nothing
    auto& moved = ball({-3.0f, -3.0f}, {6.0f, 0.0f});  // put elsewhere by the report
    watcher.moveOnHit = &moved;
    frames(1);
    ASSERT_EQ(watcher.ballAtHit.size(), 1u);
    // It touched at 0.25 and went back 0.15 in the rest of the step.
    EXPECT_NEAR(watcher.ballAtHit[0].x, 0.1f, 1e-3f);
    EXPECT_NEAR(hitter.position().x, 0.1f, 1e-3f);
    EXPECT_NEAR(free.position().y, 3.0f - 6.0f * kFrame, 1e-5f);
    EXPECT_EQ(moved.position(), (rf::Vec3{9.0f, 9.0f, 0.0f}));
    frames(1);
    EXPECT_NEAR(moved.position().x, 9.0f + 6.0f * kFrame, 1e-4f);
    EXPECT_EQ(moved.position().y, 9.0f);
}

TEST_F(PhysicsComponentsTest, BrickSlidingIntoZoneReportsTriggerEnter) {
    auto& zone = engine.create("DangerZone");
    zone.setTag("DangerZone");
    zone.setPosition({0.0f, -3.0f, 0.0f});
    zone.add<rf::Collider>(rf::Shape::box(4.0f, 0.5f), true);
    auto& brick = engine.create("Brick");
    brick.setTag("Target");
    brick.add<rf::Collider>(rf::Shape::box(0.45f, 0.45f));
    auto& log = brick.add<ContactLog>();
    auto& zoneLog = zone.add<ContactLog>();
    frames(2);
    EXPECT_TRUE(log.seen.empty());

    rf::tween::moveTo(brick, {0.0f, -3.0f, 0.0f}, 1.2f);
    frames(80);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"enter:DangerZone"}));
    EXPECT_EQ(zoneLog.seen, (std::vector<std::string>{"enter:Target"}));

    // Deactivating the brick switches its collider off: it leaves the zone.
    brick.setActive(false);
    frames(2);
    EXPECT_EQ(zoneLog.seen.back(), "exit:Target");
}

TEST_F(PhysicsComponentsTest, DestroyedBrickStillCollidesUntilTheFrameEnds) {
    struct Brick : rf::Script<Brick> {
        int* hits = nullptr;
        void onCollisionBegin(const rf::Contact&) override {
            ++*hits;
            object().destroy();
        }
    };
    int hits = 0;
    auto& brick = wall("Target", {0.0f, 0.0f}, {0.5f, 0.5f});
    brick.addWith<Brick>([&](Brick& b) { b.hits = &hits; });
    // Two balls reach the brick in the same physics step, from both sides.
    ball({-1.0f, 0.0f}, {10.0f, 0.0f});
    ball({1.0f, 0.0f}, {-10.0f, 0.0f});
    int framesRun = 0;
    rf::Ref<rf::SceneObject> handle = &brick;
    while (handle && framesRun < 60) {
        engine.runFrame(kFrame);
        ++framesRun;
    }
    EXPECT_FALSE(handle);
    EXPECT_EQ(hits, 2);
    EXPECT_LT(framesRun, 60);
}

// The world reports a contact's end only when one of the two objects has a component listening for
// it; a listener added to an object later hears the ends from then on.
TEST_F(PhysicsComponentsTest, ContactEndsReachTheObjectsThatListenForThem) {
    struct EndLog : rf::Script<EndLog> {
        int ends = 0;
        void onCollisionEnd(const rf::Contact&) override { ++ends; }
    };
    wall("Wall", {0.0f, 5.0f}, {5.0f, 0.5f});
    auto& floor = wall("WallBottom", {0.0f, -5.0f}, {5.0f, 0.5f});
    auto& floorEnds = floor.add<EndLog>();
    // Straight up and down at 30 u/s: the floor at 0.14 s and 0.71 s, the ceiling at 0.43 s, then
    // the ceiling at 0.99 s, the floor at 1.28 s and the ceiling at 1.56 s; each contact ends a step
    // after it began.
    auto& b = ball({0.0f, 0.0f}, {0.0f, -30.0f});
    frames(50);
    const auto& seen = b.get<ContactLog>()->seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "hit:WallBottom"), 2);
    EXPECT_EQ(floorEnds.ends, 2) << "the floor listens: its contacts' ends reach it";

    auto& ballEnds = b.add<EndLog>();
    frames(50);
    EXPECT_EQ(ballEnds.ends, 3) << "the ball listens now: ceiling, floor, ceiling";
    EXPECT_EQ(floorEnds.ends, 3);
}

TEST_F(PhysicsComponentsTest, LaunchSetsAKinematicBallOffAtItsVelocity) {
    auto& b = ball({0.0f, 0.0f}, {});
    auto& body = *b.get<rf::BallBody>();
    body.setGravityScale(0.0f);
    body.setKinematic(true);
    frames(2);
    EXPECT_EQ(b.position(), (rf::Vec3{0.0f, 0.0f, 0.0f}));
    body.launch({3.0f, 4.0f});
    EXPECT_FALSE(body.isKinematic());
    frames(30);
    EXPECT_NEAR(b.position().x, 3.0f * 0.5f, 1e-3f);
    EXPECT_NEAR(b.position().y, 4.0f * 0.5f, 1e-3f);
    EXPECT_NEAR(body.velocity().length(), 5.0f, 1e-5f);
}

TEST_F(PhysicsComponentsTest, CircleCastSeesCollidersAndTheirObjects) {
    wall("Wall", {0.0f, 5.0f}, {5.0f, 0.5f});
    auto& hidden = wall("Hidden", {0.0f, 2.0f}, {5.0f, 0.1f});
    hidden.setLayer(rf::kLayerIgnoreCasts);
    const auto hit = rf::physics().circleCast({0.0f, 0.0f}, 0.25f, {0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->tag(), "Wall");
    EXPECT_NEAR(hit->point.y, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, -1.0f, 1e-4f);
}

}  // namespace
