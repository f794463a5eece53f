// Balls in the physics world: confined by the walls at their speed, mirrored on flat faces and
// slopes, bounciness, resting under gravity, gravity scale, and bounces that keep the speed.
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

// ---------------------------------------------------------------- confinement

struct ConfinementCase {
    const char* name;
    Vec2 start;
    float angleDegrees;
    float radius;
};

class BallConfinement : public ::testing::TestWithParam<ConfinementCase> {};

// A fast ball among bricks of every shape for 60 simulated seconds: never leaves the board,
// never ends a step inside a brick, keeps its speed, and really bounces a lot.
TEST_P(BallConfinement, StaysInsideAndKeepsSpeed) {
    const ConfinementCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Board board(world, 8, 12);
    std::vector<Tag> tags(8);
    struct Brick {
        Shape shape;
        Vec2 at;
        float angle;
    };
    const std::vector<Brick> bricks{
        {Shape::box(0.45f, 0.45f), {1.5f, 8.5f}, 0},        {Shape::box(0.45f, 0.45f), {4.5f, 9.5f}, 30},
        {Shape::triangleBottomLeft(0.9f), {6.5f, 7.5f}, 0}, {Shape::triangleTopRight(0.9f), {2.5f, 5.5f}, 0},
        {Shape::triangleIsosceles(0.9f), {5.5f, 4.5f}, 0},  {Shape::circle(0.45f), {3.5f, 10.5f}, 0},
        {Shape::triangleTopLeft(0.9f), {0.5f, 11.5f}, 0},   {Shape::triangleBottomRight(0.9f), {7.5f, 0.5f}, 0},
    };
    for (std::size_t i = 0; i < bricks.size(); ++i) {
        const StaticId id =
            world.createStatic(bricks[i].shape, bricks[i].at, bricks[i].angle, {1, 1}, 0, false, &tags[i]);
        ASSERT_TRUE(world.staticValid(id));
    }
    const float speed = 35.0f;
    const BallId ball = world.createBall(c.start, c.radius, 10);
    world.setBallVelocity(ball, rf::rotated({speed, 0}, c.angleDegrees));
    int bounces = 0;
    const float slack = 2e-3f;
    for (int i = 0; i < 60 * 120; ++i) {
        world.step(kDt);
        for (const PhysicsEvent& e : world.events()) bounces += e.kind == PhysicsEventKind::CollisionBegin;
        const Vec2 p = world.ballPosition(ball);
        ASSERT_GE(p.x, c.radius - slack) << "step " << i;
        ASSERT_LE(p.x, board.width - c.radius + slack) << "step " << i;
        ASSERT_GE(p.y, c.radius - slack) << "step " << i;
        ASSERT_LE(p.y, board.height - c.radius + slack) << "step " << i;
        // A cast of a point-sized probe from the centre sees no shape around it.
        const auto inside = world.circleCast(p, 0.0f, {1, 0}, 0.0f);
        ASSERT_FALSE(inside.has_value()) << "ball centre inside a brick at step " << i;
        ASSERT_NEAR(world.ballVelocity(ball).length(), speed, speed * 1e-4f) << "step " << i;
    }
    EXPECT_GT(bounces, 300);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, BallConfinement,
                         ::testing::Values(ConfinementCase{"steep", {4, 1}, 73, 0.125f},
                                           ConfinementCase{"diagonal", {1, 1}, 45, 0.125f},
                                           // Shallow angles are where Box2D bodies stick to walls.
                                           ConfinementCase{"shallow", {4, 2}, 2, 0.125f},
                                           ConfinementCase{"grazing", {4, 6.5f}, 0.5f, 0.2f},
                                           ConfinementCase{"tiny", {3, 3}, 117, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- bounces

struct ReflectionCase {
    const char* name;
    Vec2 start;
    Vec2 velocity;
    int surface;  // 1 left, 2 right, 3 bottom, 4 top (Board tags)
    Vec2 normal;
    Vec2 outgoing;
};

class Reflection : public ::testing::TestWithParam<ReflectionCase> {};

TEST_P(Reflection, MirrorsOnFlatFaces) {
    const ReflectionCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Board board(world, 8, 12);
    const Tag* surfaces[] = {nullptr, &board.left, &board.right, &board.bottom, &board.top};
    const float r = 0.25f;
    const BallId ball = world.createBall(c.start, r, 10);
    world.setBallVelocity(ball, c.velocity);

    std::optional<PhysicsEvent> hit;
    Vec2 before;
    for (int i = 0; i < 400 && !hit; ++i) {
        before = world.ballPosition(ball);
        world.step(kDt);
        for (const PhysicsEvent& e : world.events())
            if (e.kind == PhysicsEventKind::CollisionBegin) hit = e;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->b, surfaces[c.surface]);
    expectNear(hit->normal, c.normal, 1e-5f, "event normal");
    expectNear(world.ballVelocity(ball), c.outgoing, 1e-4f, "outgoing velocity");
    // The contact point is on the wall's face.
    const float face = c.surface == 1 ? 0.0f : c.surface == 2 ? board.width : c.surface == 3 ? 0.0f : board.height;
    EXPECT_NEAR(c.surface <= 2 ? hit->point.x : hit->point.y, face, 1e-4f);
    // The rest of the step goes on from the wall: the ball ends where the unobstructed move
    // would end, mirrored about the line its centre touched.
    const Vec2 open = before + c.velocity * kDt;
    const float line = dot(c.normal, Vec2{face, face}) + r;
    const Vec2 mirrored = open + c.normal * (2.0f * (line - dot(c.normal, open)));
    expectNear(world.ballPosition(ball), mirrored, 2e-3f, "position after the bounce");
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, Reflection,
                         ::testing::Values(ReflectionCase{"floor45", {4, 3}, {10, -10}, 3, {0, 1}, {10, 10}},
                                           ReflectionCase{"floorStraight", {4, 3}, {0, -20}, 3, {0, 1}, {0, 20}},
                                           ReflectionCase{"floorShallow", {0.5f, 0.3f}, {35, -1}, 3, {0, 1}, {35, 1}},
                                           ReflectionCase{"rightWall", {6, 6}, {20, 5}, 2, {-1, 0}, {-20, 5}},
                                           ReflectionCase{"leftWall", {2, 6}, {-30, -7}, 1, {1, 0}, {30, -7}},
                                           ReflectionCase{"ceiling", {4, 10}, {-3, 25}, 4, {0, -1}, {-3, -25}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BouncinessCase {
    const char* name;
    float bounciness;
    Vec2 incoming;
    Vec2 outgoing;
};

class Bounciness : public ::testing::TestWithParam<BouncinessCase> {};

TEST_P(Bounciness, ScalesTheNormalPart) {
    const BouncinessCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Board board(world, 8, 12);
    const BallId ball = world.createBall({4, 2}, 0.25f, 10);
    world.setBallBounciness(ball, c.bounciness);
    world.setBallVelocity(ball, c.incoming);
    ASSERT_TRUE(stepUntilHit(world, &board.bottom, 200).has_value());
    expectNear(world.ballVelocity(ball), c.outgoing, 1e-4f, "velocity");
    EXPECT_GE(world.ballPosition(ball).y, 0.25f - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, Bounciness,
                         ::testing::Values(BouncinessCase{"mirror", 1.0f, {3, -10}, {3, 10}},
                                           BouncinessCase{"half", 0.5f, {3, -10}, {3, 5}},
                                           BouncinessCase{"slide", 0.0f, {3, -10}, {3, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, SlopeCastNormalAndBounce) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag slope;
    // Right angle at bottom-right: the long side rises from (-1,-1) to (1,1), facing up-left.
    add(world, Shape::triangleBottomRight(2.0f), {0, 0}, 0, {1, 1}, 0, false, &slope);
    const auto hit = world.circleCast({0.2f, 5}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    expectNear(hit->normal, {-kRoot2, kRoot2}, 1e-5f, "slope normal");
    EXPECT_EQ(hit->user, &slope);
    // The centre sits a radius off the slope line y = x.
    EXPECT_NEAR((hit->centre.y - hit->centre.x) * kRoot2, 0.25f, 1e-3f);

    const BallId ball = world.createBall({0.2f, 3}, 0.25f, 10);
    world.setBallVelocity(ball, {0, -10});
    ASSERT_TRUE(stepUntilHit(world, &slope, 100).has_value());
    expectNear(world.ballVelocity(ball), {-10, 0}, 1e-3f, "bounce off 45 degrees");
}

TEST(PhysicsWorld, ZeroBouncinessUnderGravityRestsAndSlides) {
    PhysicsWorld world;
    Tag floor, slope;
    add(world, Shape::box(10, 0.5f), {0, -0.5f}, 0, {1, 1}, 0, false, &floor);
    add(world, Shape::box(20, 0.2f), {20, 5}, -45, {1, 1}, 0, false, &slope);
    const float r = 0.25f;
    const BallId dropped = world.createBall({0, 3}, r, 10);
    const BallId slider = world.createBall({19.0f, 7.0f}, r, 10);
    for (BallId b : {dropped, slider}) {
        world.setBallBounciness(b, 0.0f);
        world.setBallVelocity(b, {0, -2});
    }
    int floorBegins = 0;
    const Vec2 down{kRoot2, -kRoot2};  // along the slope, downhill
    const Vec2 slopeNormal{kRoot2, kRoot2};
    const Vec2 slopeCentre{20, 5};
    for (int i = 0; i < 240; ++i) {
        world.step(kDt);
        floorBegins += countEvents(world.events(), PhysicsEventKind::CollisionBegin, nullptr, &floor);
        ASSERT_GE(world.ballPosition(dropped).y, r - 1e-3f) << "fell through the floor at step " << i;
        const float offSlope = dot(world.ballPosition(slider) - slopeCentre, slopeNormal);
        ASSERT_GE(offSlope, 0.2f + r - 1e-3f) << "sank into the slope at step " << i;
    }
    EXPECT_EQ(floorBegins, 1) << "a resting ball stays in one contact";
    EXPECT_NEAR(world.ballPosition(dropped).y, r, 2e-3f);
    EXPECT_NEAR(world.ballVelocity(dropped).y, 0.0f, 1e-4f) << "each step's fall is taken out again";
    const Vec2 v = world.ballVelocity(slider);
    EXPECT_GT(dot(v, down), 5.0f) << "slides downhill, gaining speed";
    EXPECT_NEAR(dot(v, slopeNormal), 0.0f, 1e-3f) << "no bounce off the slope";
}

TEST(PhysicsWorld, GravityScaleChangesVelocity) {
    PhysicsWorld world;
    const BallId ball = world.createBall({0, 0}, 0.1f);
    world.setBallVelocity(ball, {3, 0});
    world.setBallGravityScale(ball, 0.5f);
    world.step(0.02f);
    expectNear(world.ballVelocity(ball), {3.0f, -9.81f * 0.5f * 0.02f}, 1e-4f, "first step");
    world.step(0.02f);
    expectNear(world.ballVelocity(ball), {3.0f, -9.81f * 0.5f * 0.04f}, 1e-4f, "second step");
    world.setBallGravityScale(ball, 0.0f);
    world.setBallVelocity(ball, {0, 0});
    world.step(0.02f);
    EXPECT_EQ(world.ballVelocity(ball), (Vec2{}));
}

// A ball's speed is its own: bounced among bricks of every shape for ten seconds it keeps the speed
// it was given, to rounding; a ball at rest stays put; a softer ball loses speed.
TEST(PhysicsWorld, BouncesKeepABallsSpeed) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Board board(world, 8, 12);
    std::vector<Tag> tags(3);
    add(world, Shape::box(0.45f, 0.45f), {2.5f, 8.5f}, 20, {1, 1}, 0, false, &tags[0]);
    add(world, Shape::triangleTopRight(0.9f), {5.5f, 6.5f}, 0, {1, 1}, 0, false, &tags[1]);
    add(world, Shape::circle(0.45f), {4.0f, 3.5f}, 0, {1, 1}, 0, false, &tags[2]);
    const BallId fast = world.createBall({4, 0.5f}, 0.25f, 10);
    const BallId resting = world.createBall({6, 0.25f}, 0.25f, 10);
    const BallId soft = world.createBall({1, 11}, 0.25f, 0);
    world.setBallVelocity(fast, Vec2{0.3f, 1}.normalized() * 35.0f);
    world.setBallVelocity(soft, {-4, 14});
    world.setBallBounciness(soft, 0.5f);
    int bounces = 0;
    for (int i = 0; i < 10 * 120; ++i) {
        world.step(kDt);
        for (const PhysicsEvent& e : world.events()) bounces += e.kind == PhysicsEventKind::CollisionBegin;
    }
    EXPECT_GT(bounces, 50) << "the ball really bounced";
    EXPECT_NEAR(world.ballVelocity(fast).length(), 35.0f, 35.0f * 1e-4f);
    EXPECT_EQ(world.ballVelocity(resting), (Vec2{}));
    EXPECT_EQ(world.ballPosition(resting), (Vec2{6, 0.25f}));
    EXPECT_LT(world.ballVelocity(soft).length(), 10.0f);
}

// A ball keeps the static bodies near it from step to step; a body made, moved, switched off or
// replaced in between is seen at the very next step, as if the ball had asked again.

}  // namespace
}  // namespace rf::test
