// Static bodies: moved through zones, switched off, stale ids, unusable shapes, changes that reach
// the balls at the next step, and memory that stays flat while they slide for a long time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/physics_test_support.h"
#include "platform/physics/physics_world.h"

// Inside the engine's test namespace: the world's types and the shared helpers need no using-list.
namespace rf::test {
namespace {

// ---------------------------------------------------------------- static bodies

TEST(PhysicsWorld, StaticMovedThroughZoneReportsBeginThenEnd) {
    PhysicsWorld world;
    Tag zone, brick, other;
    const StaticId zoneId = world.createStatic(Shape::box(4, 1), {0, 0}, 0, {1, 1}, 0, true, &zone);
    const StaticId brickId = world.createStatic(Shape::box(0.45f, 0.45f), {0, 3}, 0, {1, 1}, 0, false, &brick);
    add(world, Shape::box(0.45f, 0.45f), {2, 3}, 0, {1, 1}, 0, false, &other);
    auto stepEvents = [&] {
        world.step(kDt);
        return world.events();
    };
    EXPECT_TRUE(stepEvents().empty());

    struct Move {
        Vec2 to;
        int begins;
        int ends;
    };
    // Rows slide down one at a time; moving within the zone reports nothing new.
    const Move moves[] = {{{0, 2}, 0, 0}, {{0, 1}, 1, 0}, {{0, 0}, 0, 0}, {{0, -1}, 0, 0}, {{0, -2}, 0, 1}};
    for (const Move& m : moves) {
        world.setStaticTransform(brickId, m.to, 0);
        const std::vector<PhysicsEvent> ev = stepEvents();
        EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerBegin, &brick, &zone), m.begins) << "to y=" << m.to.y;
        EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerEnd, &brick, &zone), m.ends) << "to y=" << m.to.y;
        EXPECT_EQ(ev.size(), static_cast<std::size_t>(m.begins + m.ends)) << "two solids never report";
        EXPECT_TRUE(stepEvents().empty()) << "delivered once";
    }

    // Switching the zone off ends the overlap; on again begins it.
    world.setStaticTransform(brickId, {0, 0}, 0);
    EXPECT_EQ(stepEvents().size(), 1u);
    world.setStaticEnabled(zoneId, false);
    std::vector<PhysicsEvent> ev = stepEvents();
    EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerEnd, &zone, &brick), 1);
    world.setStaticEnabled(zoneId, true);
    ev = stepEvents();
    EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerBegin, &zone, &brick), 1);

    // A brick destroyed right after moving in takes its queued event with it.
    world.setStaticTransform(brickId, {0, 3}, 0);
    EXPECT_EQ(stepEvents().size(), 1u);
    world.setStaticTransform(brickId, {0, 0}, 0);
    world.destroyStatic(brickId);
    EXPECT_TRUE(stepEvents().empty());
    EXPECT_FALSE(world.staticValid(brickId));
}

TEST(PhysicsWorld, DisabledStaticIsNotHit) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag wall, pickup;
    const StaticId wallId = world.createStatic(Shape::box(0.5f, 5), {3, 0}, 0, {1, 1}, 0, false, &wall);
    const StaticId pickupId = world.createStatic(Shape::box(0.5f, 5), {6, 0}, 0, {1, 1}, 0, true, &pickup);
    world.setStaticEnabled(wallId, false);
    world.setStaticEnabled(pickupId, false);
    EXPECT_FALSE(world.staticEnabled(wallId));
    const BallId ball = world.createBall({0, 0}, 0.25f, 10);
    world.setBallVelocity(ball, {20, 0});
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        EXPECT_TRUE(world.events().empty());
    }
    EXPECT_GT(world.ballPosition(ball).x, 8.0f);
    world.setStaticEnabled(wallId, true);
    world.setBallPosition(ball, {0, 0});
    EXPECT_TRUE(stepUntilHit(world, &wall, 60).has_value());
}

TEST(PhysicsWorld, ContactsEndWhenEitherSideSwitchesOff) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag zone, ballTag;
    const StaticId zoneId = world.createStatic(Shape::box(2, 2), {0, 0}, 0, {1, 1}, 0, true, &zone);
    const BallId ball = world.createBall({0, 0}, 0.25f, 10, &ballTag);
    world.step(kDt);
    EXPECT_EQ(countEvents(world.events(), PhysicsEventKind::TriggerBegin, &ballTag, &zone), 1);

    world.setBallColliderEnabled(ball, false);
    world.step(kDt);
    EXPECT_EQ(countEvents(world.events(), PhysicsEventKind::TriggerEnd, &ballTag, &zone), 1);
    world.setBallColliderEnabled(ball, true);
    world.step(kDt);
    EXPECT_EQ(countEvents(world.events(), PhysicsEventKind::TriggerBegin, &ballTag, &zone), 1);

    world.setStaticEnabled(zoneId, false);
    world.step(kDt);
    EXPECT_EQ(countEvents(world.events(), PhysicsEventKind::TriggerEnd, &ballTag, &zone), 1);
    world.setStaticEnabled(zoneId, true);
    world.step(kDt);
    world.destroyStatic(zoneId);  // its user may be gone: no end event
    world.step(kDt);
    EXPECT_TRUE(world.events().empty());

    // A trigger sliding onto a resting ball reports too.
    Tag pickup;
    const StaticId pickupId = world.createStatic(Shape::circle(0.3f), {0, 3}, 0, {1, 1}, 0, true, &pickup);
    world.step(kDt);
    EXPECT_TRUE(world.events().empty());
    world.setStaticTransform(pickupId, {0, 0.4f}, 0);
    world.step(kDt);
    EXPECT_EQ(countEvents(world.events(), PhysicsEventKind::TriggerBegin, &ballTag, &pickup), 1);
}

TEST(PhysicsWorld, StaleIdsAreRejected) {
    PhysicsWorld world;
    const StaticId first = world.createStatic(Shape::box(1, 1), {0, 0});
    world.destroyStatic(first);
    const StaticId second = world.createStatic(Shape::box(1, 1), {10, 0});
    EXPECT_EQ(first.index, second.index) << "the slot is reused";
    EXPECT_FALSE(world.staticValid(first));
    world.setStaticTransform(first, {0, 0}, 0);  // must not move `second`
    world.destroyStatic(first);
    EXPECT_TRUE(world.staticValid(second));
    EXPECT_EQ(world.staticPosition(second), (Vec2{10, 0}));
    EXPECT_EQ(world.staticCount(), 1u);

    const BallId ball = world.createBall({0, 0}, 0.1f);
    world.destroyBall(ball);
    const BallId again = world.createBall({5, 5}, 0.1f);
    EXPECT_FALSE(world.ballValid(ball));
    world.setBallPosition(ball, {0, 0});
    EXPECT_EQ(world.ballPosition(again), (Vec2{5, 5}));
    EXPECT_EQ(world.ballPosition(ball), (Vec2{}));
    EXPECT_TRUE(StaticId{}.isNull());
    EXPECT_FALSE(world.staticValid(StaticId{}));
}

TEST(PhysicsWorld, UnusableShapesGiveNullIds) {
    PhysicsWorld world;
    const float nan = std::nanf("");
    const std::vector<Shape> bad{
        Shape::box(0, 1),
        Shape::box(nan, 1),
        Shape::circle(-1),
        Shape::polygon({{0, 0}, {1, 0}}),
        Shape::polygon({{0, 0}, {1, 1}, {2, 2}, {3, 3}}),  // collinear
        Shape::polygon({{0, 0}, {1e-4f, 0}, {0, 1e-4f}}),  // welds to a point
        Shape::polygon(std::vector<Vec2>(9, Vec2{1, 1})),
        Shape::polygon({{0, 0}, {1, 0}, {nan, 1}}),
        Shape::edge({1, 1}, {1, 1}),
    };
    for (const Shape& s : bad) EXPECT_TRUE(world.createStatic(s, {0, 0}).isNull());
    EXPECT_TRUE(world.createStatic(Shape::box(1, 1), {nan, 0}).isNull());
    EXPECT_TRUE(world.createStatic(Shape::box(1, 1), {0, 0}, 0, {0, 1}).isNull());
    EXPECT_TRUE(world.createBall({0, 0}, 0).isNull());
    EXPECT_EQ(world.staticCount(), 0u);

    // Clockwise points, an inner point and a negative scale are fixed up, not rejected.
    const StaticId fixed =
        add(world, Shape::polygon({{-1, 1}, {1, 1}, {0.2f, 0.1f}, {1, -1}, {-1, -1}}), {0, 0}, 0, {-1, 1});
    ASSERT_TRUE(world.staticValid(fixed));
    const auto hit = world.circleCast({0, 3}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
}

TEST(PhysicsWorld, ChangedStaticsReachBallsAtTheNextStep) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag brick, other;
    const auto flyUp = [&](float x) {
        const BallId b = world.createBall({x, 0}, 0.25f, 10);
        world.setBallVelocity(b, {0, 30});
        for (int i = 0; i < 3; ++i) world.step(kDt);  // the ball has its list of bodies near it
        return b;
    };
    const auto hits = [&](const void* user, int steps) {
        int n = 0;
        for (int i = 0; i < steps; ++i) {
            world.step(kDt);
            n += countEvents(world.events(), PhysicsEventKind::CollisionBegin, nullptr, user);
        }
        return n;
    };

    // Made just ahead of it.
    const BallId a = flyUp(0);
    const StaticId made =
        add(world, Shape::box(0.5f, 0.1f), {0, world.ballPosition(a).y + 0.6f}, 0, {1, 1}, 0, false, &brick);
    EXPECT_EQ(hits(&brick, 4), 1) << "made";
    EXPECT_LT(world.ballVelocity(a).y, 0.0f);
    world.destroyBall(a);

    // Moved into its path from the side.
    const BallId b = flyUp(3);
    world.setStaticTransform(made, {3, world.ballPosition(b).y + 0.6f}, 0);
    EXPECT_EQ(hits(&brick, 4), 1) << "moved";
    world.destroyBall(b);

    // Switched off: passes.
    const BallId c = flyUp(3);
    world.setStaticTransform(made, {3, world.ballPosition(c).y + 0.6f}, 0);
    world.step(kDt);
    world.setBallPosition(c, {3, world.staticPosition(made).y - 0.6f});
    world.setStaticEnabled(made, false);
    EXPECT_EQ(hits(&brick, 6), 0) << "switched off";
    world.destroyBall(c);

    // Destroyed, and another body made in its slot elsewhere: the old place is clear.
    const BallId d = flyUp(6);
    world.setStaticEnabled(made, true);
    world.setStaticTransform(made, {6, world.ballPosition(d).y + 0.8f}, 0);
    world.step(kDt);
    const float y = world.ballPosition(d).y;
    world.destroyStatic(made);
    add(world, Shape::box(0.5f, 0.1f), {-6, y + 0.6f}, 0, {1, 1}, 0, false, &other);
    EXPECT_EQ(hits(&brick, 6) + hits(&other, 6), 0) << "destroyed";
    EXPECT_GT(world.ballPosition(d).y, y + 1.0f);
}

// Only the kinds either side listens for are reported, while contacts are still kept: a ball
// resting on a floor that listens for begins only hears one begin, and no ends.
// A session of sliding boards moves static bodies millions of times. Box2D buffers every move
// until a step looks for contacts; the world must flush that buffer, or memory grows without end.
TEST(PhysicsWorldLongRun, MovingStaticBodiesForAWhileKeepsMemoryFlat) {
    PhysicsWorld world;
    std::vector<StaticId> bricks;
    for (int i = 0; i < 40; ++i)
        bricks.push_back(world.createStatic(Shape::box(0.45f, 0.45f), {float(i % 8), float(i / 8)}));
    const auto slideAll = [&](int rounds) {
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t i = 0; i < bricks.size(); ++i)  // far enough to leave Box2D's fat boxes
                world.setStaticTransform(bricks[i], {float(i % 8), float(i / 8) - float(r % 2)}, 0.0f);
            world.step(1.0f / 120.0f);
        }
    };
    slideAll(2000);  // let every buffer reach its working size
    // Heap in use, big blocks (mapped on their own) included.
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::size_t before = inUse();
    slideAll(20000);  // 800,000 moves: 3 MB of move buffer if nothing flushed it
    const std::size_t after = inUse();
    EXPECT_LT(after, before + 256 * 1024) << "heap in use grew from " << before << " to " << after;
    for (StaticId id : bricks) world.destroyStatic(id);
    EXPECT_EQ(world.staticCount(), 0u);
}

}  // namespace
}  // namespace rf::test
