// What the physics world reports: triggers crossed however fast, overlaps, kinematic balls, the
// layer matrix, collisions beginning and ending, and only the event kinds someone listens for.
#include <gtest/gtest.h>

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

// ---------------------------------------------------------------- triggers and layers

struct TriggerCase {
    const char* name;
    // The start decides where the steps end relative to the trigger, which the ball overlaps while
    // its centre is within 0.12 of x = 0 (0.02 half width plus 0.1 radius). From -3.0617, steps 10
    // and 11 end at -0.145 and 0.147, both outside. From -3, step 10 ends at -0.083, inside.
    float startX;   // the ball crosses the trigger at x = 0 moving right at 35 u/s
    // Contact needs an offset below 0.12, so 0.11 still grazes the trigger and 0.13 misses it.
    float offsetY;  // how far the track passes from the trigger's centre
    bool touches;
    bool withinOneStep;  // no step ends with the ball on the trigger
};

class FastTrigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(FastTrigger, ReportsExactlyOneBeginAndEnd) {
    const TriggerCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag pickup, ballTag;
    // Overlapping it takes 0.24 units of travel; the ball covers 0.29 a step.
    add(world, Shape::box(0.02f, 0.02f), {0, 0}, 0, {1, 1}, 0, true, &pickup);
    const BallId ball = world.createBall({c.startX, c.offsetY}, 0.1f, 10, &ballTag);
    world.setBallVelocity(ball, {35, 0});
    // Each report is kept with the index of its step, so that the checks can tell a begin and end
    // in one step from a pair spread over several.
    std::vector<std::pair<int, PhysicsEventKind>> seen;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        // The events are read after every step because they cover that step alone. In a report, a
        // is the ball's user pointer and b the static body's.
        for (const PhysicsEvent& e : world.events()) {
            EXPECT_EQ(e.a, &ballTag);
            EXPECT_EQ(e.b, &pickup);
            EXPECT_EQ(e.ball, ball);
            seen.emplace_back(i, e.kind);
        }
    }
    // Sixty steps are half a second, or 17.5 units at 35 u/s, so an unhindered ball ends well
    // beyond x = 5.
    EXPECT_GT(world.ballPosition(ball).x, 5.0f) << "a trigger never stops a ball";
    if (!c.touches) {
        EXPECT_TRUE(seen.empty());
        return;
    }
    // Stops the test before the indexing below if a report is missing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, PhysicsEventKind::TriggerBegin);
    EXPECT_EQ(seen[1].second, PhysicsEventKind::TriggerEnd);
    // Even when both reports fall in one step, the begin has to come first, as the two checks
    // above demand.
    EXPECT_EQ(seen[0].first == seen[1].first, c.withinOneStep);
}

// Steps end at startX + 0.2917 k.
INSTANTIATE_TEST_SUITE_P(PhysicsWorld, FastTrigger,
                         ::testing::Values(TriggerCase{"withinOneStep", -3.0617f, 0.0f, true, true},
                                           TriggerCase{"stepEndsOnIt", -2.9167f, 0.0f, true, false},
                                           TriggerCase{"straddles", -3.0f, 0.0f, true, false},
                                           TriggerCase{"edgeOnWithinStep", -3.0617f, 0.11f, true, true},
                                           TriggerCase{"justMisses", -3.0f, 0.13f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, TriggerOverlapLastsWhileInside) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag zone;
    add(world, Shape::box(2, 2), {0, 0}, 0, {1, 1}, 0, true, &zone);
    const BallId ball = world.createBall({-3, 0}, 0.25f, 10);
    world.setBallVelocity(ball, {5, 0});
    int begins = 0, ends = 0, stepsInside = 0;
    // Two seconds at 5 u/s carry the ball from -3 to 7, so it has certainly left the zone, whose
    // overlap ends at x = 2.25.
    for (int i = 0; i < 240; ++i) {
        world.step(kDt);
        begins += countEvents(world.events(), PhysicsEventKind::TriggerBegin, nullptr, &zone);
        ends += countEvents(world.events(), PhysicsEventKind::TriggerEnd, nullptr, &zone);
        // Adds one for each step that ends with the ball inside. Both counters are updated first,
        // so the step of the begin counts and the step of the end does not: about 0.9 s * 120 =
        // 108 steps.
        stepsInside += begins > ends;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // 4.5 units of overlap (width 4 plus a diameter) at 5 u/s.
    EXPECT_NEAR(stepsInside, 0.9f * 120, 2);
}

TEST(PhysicsWorld, KinematicBallPassesSolidsButReportsTriggers) {
    PhysicsWorld world;
    Board board(world, 8, 12);
    Tag zone;
    // The zone lies below the board, so the ball can reach it only by going through the bottom
    // wall.
    add(world, Shape::box(1, 1), {4, -3}, 0, {1, 1}, 0, true, &zone);
    const BallId ball = world.createBall({4, 2}, 0.25f, 10);
    world.setBallKinematic(ball, true);
    world.setBallVelocity(ball, {0, -10});
    int collisions = 0, triggerBegins = 0;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        for (const PhysicsEvent& e : world.events()) {
            collisions += e.kind == PhysicsEventKind::CollisionBegin;
            triggerBegins += e.kind == PhysicsEventKind::TriggerBegin && e.b == &zone;
        }
    }
    EXPECT_EQ(collisions, 0);
    EXPECT_EQ(triggerBegins, 1);
    EXPECT_NEAR(world.ballPosition(ball).y, 2.0f - 10.0f * 0.5f, 1e-3f);
    // Gravity is left at the world's default here, unlike in the neighbouring tests, so an
    // unchanged velocity also shows that a kinematic ball keeps the speed it was given.
    expectNear(world.ballVelocity(ball), {0, -10}, 1e-6f, "kinematic velocity");
}

struct LayerCase {
    const char* name;
    bool collide;
    bool trigger;
    // True for both trigger cases whatever the matrix says, because a trigger does not stop a
    // ball; the matrix then only decides whether it is reported.
    bool passes;
};

class Layers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(Layers, MatrixDecidesHitsAndTriggers) {
    const LayerCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag wall;
    add(world, Shape::box(0.5f, 5), {3, 0}, 0, {1, 1}, 3, c.trigger, &wall);
    // The wall already exists when the matrix changes, so the setting must also apply to bodies
    // created before it. The check below swaps the two layers to test the symmetry.
    world.setLayersCollide(10, 3, c.collide);
    EXPECT_EQ(world.layersCollide(3, 10), c.collide) << "the matrix is symmetric";
    EXPECT_TRUE(world.layersCollide(10, 4)) << "other pairs untouched";
    const BallId ball = world.createBall({0, 0}, 0.25f, 10);
    world.setBallVelocity(ball, {20, 0});
    int events = 0;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        events += static_cast<int>(world.events().size());
    }
    // The wall spans x = 2.5 to 3.5. A ball that passes travels 10 units in the 60 steps, while
    // one that bounces stays left of it.
    EXPECT_EQ(world.ballPosition(ball).x > 3.0f, c.passes);
    // Two reports are one begin and one end, of the collision kind for the solid wall and of the
    // trigger kind for the trigger.
    EXPECT_EQ(events, c.collide ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, Layers,
                         ::testing::Values(LayerCase{"solidCollides", true, false, false},
                                           LayerCase{"solidMasked", false, false, true},
                                           LayerCase{"triggerCollides", true, true, true},
                                           LayerCase{"triggerMasked", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ball keeps a list of what lies near it across steps: changing the matrix or the ball's layer
// while it flies must change what it meets from the very next step on, either way. The ball
// starts a step and a half short of the wall, so the next step still takes the list of the first.
struct LayerChangeCase {
    const char* name;
    int layerAtStart;     // the ball's layer; layers 11 and 3 never collide
    bool collideAtStart;  // layers 10 and 3
    int layerAfter;       // the ball's layer after the change
    bool collideAfter;    // layers 10 and 3 after the change
    bool passes;
};

class LayerChanges : public ::testing::TestWithParam<LayerChangeCase> {};

TEST_P(LayerChanges, TakeEffectInFlight) {
    const LayerChangeCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag wall;
    add(world, Shape::box(0.5f, 5), {3, 0}, 0, {1, 1}, 3, false, &wall);
    world.setLayersCollide(10, 3, c.collideAtStart);
    // Layer 11 is masked from the wall in every case, so moving the ball onto or off this layer
    // switches the collision without touching the pair 10 and 3.
    world.setLayersCollide(11, 3, false);
    // The wall's face is at x = 2.5, so the ball touches at 2.25. At 12 u/s it covers 0.1 a step:
    // the first step ends at 2.2 and the second would reach 2.3.
    const BallId ball = world.createBall({2.1f, 0}, 0.25f, c.layerAtStart);
    world.setBallVelocity(ball, {12, 0});
    world.step(kDt);
    ASSERT_LT(world.ballPosition(ball).x, 2.25f) << "not touching the wall yet";
    // Both setters run in every case, but one of them repeats the value already in force, so each
    // case tests a single change.
    world.setLayersCollide(10, 3, c.collideAfter);
    world.setBallLayer(ball, c.layerAfter);
    std::vector<int> hitSteps;
    for (int i = 0; i < 120; ++i) {
        world.step(kDt);
        if (countEvents(world.events(), PhysicsEventKind::CollisionBegin, nullptr, &wall) > 0) hitSteps.push_back(i);
    }
    EXPECT_EQ(world.ballPosition(ball).x > 3.0f, c.passes);
    // Comparing the whole list rather than a count also catches a late hit and a second one.
    EXPECT_EQ(hitSteps, c.passes ? std::vector<int>{} : std::vector<int>{0}) << "hit once, in the first step";
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, LayerChanges,
                         ::testing::Values(LayerChangeCase{"matrixMasksInFlight", 10, true, 10, false, true},
                                           LayerChangeCase{"matrixAllowsInFlight", 10, false, 10, true, false},
                                           LayerChangeCase{"ballMovesToMaskedLayer", 10, true, 11, true, true},
                                           LayerChangeCase{"ballMovesToCollidingLayer", 11, true, 10, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both balls share a layer and run head-on along y = 0, so they overlap around x = 0. Each covers
// 5 units in half a second, and ending at exactly 3 and -3 shows that neither was slowed or
// turned.
TEST(PhysicsWorld, BallsNeverMeetBalls) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    const BallId a = world.createBall({-2, 0}, 0.5f, 10);
    const BallId b = world.createBall({2, 0}, 0.5f, 10);
    world.setBallVelocity(a, {10, 0});
    world.setBallVelocity(b, {-10, 0});
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        EXPECT_TRUE(world.events().empty());
    }
    EXPECT_NEAR(world.ballPosition(a).x, 3.0f, 1e-3f);
    EXPECT_NEAR(world.ballPosition(b).x, -3.0f, 1e-3f);
}

TEST(PhysicsWorld, CollisionBeginsOnTouchAndEndsWhenApart) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Board board(world, 8, 12);
    Tag ballTag;
    const BallId ball = world.createBall({4, 1.13f}, 0.25f, 10, &ballTag);
    world.setBallVelocity(ball, {0, -6});
    std::vector<std::pair<int, PhysicsEventKind>> log;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        for (const PhysicsEvent& e : world.events()) {
            EXPECT_EQ(e.a, &ballTag);
            // The ball travels only 3 units in these 60 steps, so the bottom wall is the only side
            // of the board it meets.
            EXPECT_EQ(e.b, &board.bottom);
            log.emplace_back(i, e.kind);
        }
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].second, PhysicsEventKind::CollisionBegin);
    EXPECT_EQ(log[1].second, PhysicsEventKind::CollisionEnd);
    // The bounce carries the ball off within the step of the hit, yet the end is reported in the
    // following step.
    EXPECT_EQ(log[1].first, log[0].first + 1);
}

TEST(PhysicsWorld, EventKindsNobodyListensForAreNotReported) {
    PhysicsWorld world;
    Tag floor, zone;
    const StaticId floorId = add(world, Shape::box(5, 0.5f), {0, -0.5f}, 0, {1, 1}, 0, false, &floor);
    const StaticId zoneId = add(world, Shape::box(1, 1), {0, 3}, 0, {1, 1}, 0, true, &zone);
    // A mask has one bit per event kind, shifted by the kind's enum value. The floor and the zone
    // ask only for begins, so any end reported below must be due to the ball's own mask.
    const std::uint8_t begins =
        (1u << int(PhysicsEventKind::CollisionBegin)) | (1u << int(PhysicsEventKind::TriggerBegin));
    const std::uint8_t ends = (1u << int(PhysicsEventKind::CollisionEnd)) | (1u << int(PhysicsEventKind::TriggerEnd));
    world.setStaticEventKinds(floorId, begins);
    world.setStaticEventKinds(zoneId, begins);
    // Both rounds use the same world and statics, and only the ball's mask differs. The begins are
    // expected in both, although the ball never asks for them, because one listening side is
    // enough.
    for (const bool ballListensForEnds : {false, true}) {
        SCOPED_TRACE(ballListensForEnds ? "the ball listens for ends" : "nobody listens for ends");
        const BallId ball = world.createBall({0, 5}, 0.25f, 10);
        world.setBallEventKinds(ball, ballListensForEnds ? ends : 0);
        world.setBallVelocity(ball, {0, -10});
        // Without any bounce the ball stays on the floor after landing, which is what lets the
        // test expect a single collision begin in two seconds.
        world.setBallBounciness(ball, 0.0f);
        // Indexed by the enum value of the kind, so the four kinds must keep the values 0 to 3.
        int counts[4] = {};
        for (int i = 0; i < 240; ++i) {
            world.step(kDt);
            for (const PhysicsEvent& e : world.events()) ++counts[int(e.kind)];
        }
        EXPECT_EQ(counts[int(PhysicsEventKind::CollisionBegin)], 1) << "resting on the floor begins once";
        EXPECT_EQ(counts[int(PhysicsEventKind::TriggerBegin)], 1);
        EXPECT_EQ(counts[int(PhysicsEventKind::TriggerEnd)], ballListensForEnds ? 1 : 0);
        // The 12 steps below lift the ball by at most 1 unit, from a centre at y = 0.25 to about
        // 1.25. It would enter the zone at 1.75, so the only event to expect is the end of the
        // floor contact.
        world.setBallVelocity(ball, {0, 10});  // lifts off the floor
        world.setBallBounciness(ball, 1.0f);
        int collisionEnds = 0;
        std::vector<PhysicsEvent> taken;
        for (int i = 0; i < 12; ++i) {
            world.step(kDt);
            // Read before the take, which leaves the world's list empty. The vector is reused for
            // every step, so matching sizes also show that its old contents are replaced and not
            // added to.
            const std::size_t stepped = world.events().size();
            world.takeEvents(taken);
            EXPECT_EQ(taken.size(), stepped) << "taking hands over the step's reports";
            EXPECT_TRUE(world.events().empty());
            for (const PhysicsEvent& e : taken) collisionEnds += e.kind == PhysicsEventKind::CollisionEnd;
        }
        EXPECT_EQ(collisionEnds, ballListensForEnds ? 1 : 0);
        // The second round needs a fresh ball, and the statics stay as they are.
        world.destroyBall(ball);
    }
}

// The step looks for the ends of a ball's contacts only while someone can hear them: a static
// body listening alone must keep hearing them, whatever came and went before it.
TEST(PhysicsWorld, AStaticListeningAloneForEndsHearsThem) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag floor, gone, deaf;
    const std::uint8_t ends = 1u << int(PhysicsEventKind::CollisionEnd);
    // This body and the next stand at x = 8 and -8, away from the ball's path along x = 0, so they
    // matter only as listeners that come and go.
    world.destroyStatic(add(world, Shape::box(1, 1), {8, 8}, 0, {1, 1}, 0, false, &gone));  // heard everything
    const StaticId deafId = add(world, Shape::box(1, 1), {-8, 8}, 0, {1, 1}, 0, false, &deaf);
    world.setStaticEventKinds(deafId, 0);
    const StaticId floorId = add(world, Shape::box(5, 0.5f), {0, -0.5f}, 0, {1, 1}, 0, false, &floor);
    world.setStaticEventKinds(floorId, ends);
    // The order is deliberate: a body with the default mask is gone before the floor exists, and a
    // deaf one is removed after the floor has started listening. If either removal upset the
    // record of who listens, the floor would miss its end.
    world.destroyStatic(deafId);
    const BallId ball = world.createBall({0, 2}, 0.25f, 10);
    // With the ball deaf as well, the floor is the only listener left in the world.
    world.setBallEventKinds(ball, 0);
    // The ball falls 1.75 units to touch the floor, which takes 0.175 s or 21 steps, so the bounce
    // and its end fit easily into the 60 steps.
    world.setBallVelocity(ball, {0, -10});
    int floorEnds = 0, others = 0;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        floorEnds += countEvents(world.events(), PhysicsEventKind::CollisionEnd, nullptr, &floor);
        // Counts all reports, the floor's end included, so the total of 1 expected below is that
        // same event. The collision begin must be absent, since nobody asked for it.
        others += static_cast<int>(world.events().size());
    }
    EXPECT_EQ(floorEnds, 1) << "the bounce off the floor ends a step later";
    EXPECT_EQ(others, 1) << "and nothing else is reported";
}

}  // namespace
}  // namespace rf::test
