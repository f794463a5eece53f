/*
 * Drives a PhysicsWorld through its public calls and checks the positions, velocities, events and
 * cast hits it gives back against values worked out by hand. A typical test builds bodies, gives a
 * ball a velocity, calls step in a loop and reads events() after each step, since a later step
 * reports its own events. Bodies are told apart by the address of a tag passed as their user
 * pointer, which comes back in events and cast hits. Parameterised suites hold a table of cases
 * with the expected numbers, and single tests cover sequences such as moving, disabling or
 * destroying bodies between steps. The last test watches the heap while static bodies are moved
 * many times.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using rf::BallId;
using rf::CastHit;
using rf::PhysicsEvent;
using rf::PhysicsEventKind;
using rf::PhysicsWorld;
using rf::Shape;
using rf::StaticId;
using rf::Vec2;

// The step length that the step counts and distances below are built on: 60 steps are half a
// second, and a ball at 35 units per second covers 35 / 120 = 0.2917 units in one step. Changing
// it shifts where steps end and breaks cases tuned to that, such as those of FastTrigger.
constexpr float kDt = 1.0f / 120.0f;
// One over the square root of two, so {kRoot2, kRoot2} is a unit vector at 45 degrees.
constexpr float kRoot2 = 0.70710678f;

// Distinct addresses to stand in for scene objects.
struct Tag {
    // Gives the struct some content; the tests compare Tag addresses and do not read this number.
    int n = 0;
};

// A closed board: inner area [0, width] x [0, height], walls one unit thick.
struct Board {
    // The walls carry the addresses of these members as user pointers, so a Board must stay where
    // it was built: a copy would hold tags that no event refers to.
    Tag left{1}, right{2}, bottom{3}, top{4};
    StaticId leftId, rightId, bottomId, topId;
    float width, height;

    // Boxes take half extents. Every wall reaches one unit past the inner area at both ends, so
    // the corners are closed: with h = 12 a side wall has half height 7 around y = 6 and spans -1
    // to 13, and with w = 8 the floor spans -1 to 9.
    Board(PhysicsWorld& world, float w, float h) : width(w), height(h) {
        leftId = world.createStatic(Shape::box(0.5f, h / 2 + 1), {-0.5f, h / 2}, 0, {1, 1}, 0, false, &left);
        rightId = world.createStatic(Shape::box(0.5f, h / 2 + 1), {w + 0.5f, h / 2}, 0, {1, 1}, 0, false, &right);
        bottomId = world.createStatic(Shape::box(w / 2 + 1, 0.5f), {w / 2, -0.5f}, 0, {1, 1}, 0, false, &bottom);
        topId = world.createStatic(Shape::box(w / 2 + 1, 0.5f), {w / 2, h + 0.5f}, 0, {1, 1}, 0, false, &top);
    }
};

// Creates a static body the test relies on; a null id fails the test.
StaticId add(PhysicsWorld& world, const Shape& shape, Vec2 at, float angle = 0, Vec2 scale = {1, 1}, int layer = 0,
             bool trigger = false, void* user = nullptr) {
    const StaticId id = world.createStatic(shape, at, angle, scale, layer, trigger, user);
    EXPECT_TRUE(world.staticValid(id));
    return id;
}

// Both pointers must match exactly. A null `a` is no wildcard: it matches a ball that was created
// without a user pointer, which is how many tests call this.
int countEvents(const std::vector<PhysicsEvent>& events, PhysicsEventKind kind, const void* a, const void* b) {
    int n = 0;
    for (const PhysicsEvent& e : events)
        if (e.kind == kind && e.a == a && e.b == b) ++n;
    return n;
}

// Steps until the ball reports a collision begin with `surface`; returns that event.
std::optional<PhysicsEvent> stepUntilHit(PhysicsWorld& world, const void* surface, int maxSteps, float dt = kDt) {
    // Returns straight after the step that held the hit, so the caller reads the ball's velocity
    // and position as that step left them. The event is handed back as a copy and outlives later
    // steps. An empty result means that maxSteps ran out first.
    for (int i = 0; i < maxSteps; ++i) {
        world.step(dt);
        for (const PhysicsEvent& e : world.events())
            if (e.kind == PhysicsEventKind::CollisionBegin && e.b == surface) return e;
    }
    return std::nullopt;
}

// The tolerance applies to x and y separately, not to the distance between the points, and both
// are checked even if the first one fails.
void expectNear(Vec2 actual, Vec2 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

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
    // Sized up front and never grown, because the bodies keep the addresses of its elements. It
    // needs at least as many entries as there are bricks.
    std::vector<Tag> tags(8);
    struct Brick {
        Shape shape;
        Vec2 at;
        float angle;
    };
    // The last two triangles fill board corners and leave a gap of 0.05 to the walls: the top-left
    // one is 0.9 wide around x = 0.5, so it starts at x = 0.05. The "tiny" ball, 0.04 across, fits
    // into that gap, while the larger balls do not.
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
    // Fast enough that a ball of radius 0.125 moves 0.2917 units a step, more than its own
    // diameter of 0.25. Checking for overlap just at the end of a step could therefore miss a
    // contact.
    const float speed = 35.0f;
    const BallId ball = world.createBall(c.start, c.radius, 10);
    world.setBallVelocity(ball, rf::rotated({speed, 0}, c.angleDegrees));
    int bounces = 0;
    // Contacts are met to within a small tolerance, so the ball may end a step this far past the
    // exact touching position.
    const float slack = 2e-3f;
    for (int i = 0; i < 60 * 120; ++i) {
        world.step(kDt);
        // The comparison adds 1 for a collision begin and 0 for other kinds.
        for (const PhysicsEvent& e : world.events()) bounces += e.kind == PhysicsEventKind::CollisionBegin;
        const Vec2 p = world.ballPosition(ball);
        ASSERT_GE(p.x, c.radius - slack) << "step " << i;
        ASSERT_LE(p.x, board.width - c.radius + slack) << "step " << i;
        ASSERT_GE(p.y, c.radius - slack) << "step " << i;
        ASSERT_LE(p.y, board.height - c.radius + slack) << "step " << i;
        // A cast of a point-sized probe from the centre sees no shape around it.
        const auto inside = world.circleCast(p, 0.0f, {1, 0}, 0.0f);
        // This works because a cast that starts inside a solid reports a hit at distance 0, as the
        // "startInside" cast case checks. The direction has to be non-zero even though the length
        // is 0, since a cast with a zero direction finds nothing and would make this check pass
        // for no reason.
        ASSERT_FALSE(inside.has_value()) << "ball centre inside a brick at step " << i;
        // The bound is on the total drift since the start, not on one bounce: at speed 35 the ball
        // may be off by 0.0035 after 7200 steps.
        ASSERT_NEAR(world.ballVelocity(ball).length(), speed, speed * 1e-4f) << "step " << i;
    }
    // Guards against a ball that sticks. In 60 seconds it travels 2100 units, so 300 begins mean
    // one in about 7 units, whereas a ball sliding along a wall in one unbroken contact would
    // report a single begin and still pass the checks above.
    EXPECT_GT(bounces, 300);
}

// The lambda turns the case name into the test's suffix. GoogleTest needs these to be unique and
// made of letters and digits, so a new case must not use spaces or dashes.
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
    // The null in front lets the surface numbers 1 to 4 of the case table serve directly as
    // indexes.
    const Tag* surfaces[] = {nullptr, &board.left, &board.right, &board.bottom, &board.top};
    const float r = 0.25f;
    const BallId ball = world.createBall(c.start, r, 10);
    world.setBallVelocity(ball, c.velocity);

    std::optional<PhysicsEvent> hit;
    Vec2 before;
    // Written out instead of calling stepUntilHit because the position just before the step with
    // the hit is needed below. The loop ends once `hit` is set, so `before` still holds that
    // position.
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
    // Side walls are vertical, so x tells whether the point lies on their face; for the floor and
    // the ceiling it is y.
    EXPECT_NEAR(c.surface <= 2 ? hit->point.x : hit->point.y, face, 1e-4f);
    // The rest of the step goes on from the wall: the ball ends where the unobstructed move
    // would end, mirrored about the line its centre touched.
    const Vec2 open = before + c.velocity * kDt;
    // How far along the normal the ball's centre lies when it touches. One component of the normal
    // is zero, so {face, face} picks the right coordinate for either kind of wall. For the right
    // wall this is -8 + 0.25 = -7.75, which stands for x = 7.75.
    const float line = dot(c.normal, Vec2{face, face}) + r;
    // Moves the open end point by twice its distance past that line. In "floorStraight" the ball
    // drops 0.1667 a step and is at y = 0.3333 after 16 steps; the open move would end at 0.1667,
    // which is 0.0833 below the line at 0.25, so the mirrored end is 0.3333 again.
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

// Bounciness scales the speed along the normal and leaves the speed along the surface alone: {3,
// -10} on the floor with 0.5 becomes {3, 5}, and with 0 becomes {3, 0}.
TEST_P(Bounciness, ScalesTheNormalPart) {
    const BouncinessCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Board board(world, 8, 12);
    const BallId ball = world.createBall({4, 2}, 0.25f, 10);
    world.setBallBounciness(ball, c.bounciness);
    world.setBallVelocity(ball, c.incoming);
    // The ball has 2 - 0.25 = 1.75 units to fall at 10 units per second, about 21 steps, so 200 is
    // a generous limit. It drifts 0.53 sideways meanwhile and stays clear of the side walls.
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
    // At x = 0.2 the circle stops with its centre at y = 0.2 + 0.25 * 1.4142 = 0.5536 and touches
    // the slope near (0.377, 0.377), well between the triangle's corners. The normal is thus that
    // of the long side and not of a corner.
    const auto hit = world.circleCast({0.2f, 5}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    expectNear(hit->normal, {-kRoot2, kRoot2}, 1e-5f, "slope normal");
    EXPECT_EQ(hit->user, &slope);
    // The centre sits a radius off the slope line y = x.
    EXPECT_NEAR((hit->centre.y - hit->centre.x) * kRoot2, 0.25f, 1e-3f);

    const BallId ball = world.createBall({0.2f, 3}, 0.25f, 10);
    world.setBallVelocity(ball, {0, -10});
    ASSERT_TRUE(stepUntilHit(world, &slope, 100).has_value());
    // The incoming velocity {0, -10} has -7.071 along the slope normal. Taking twice that out adds
    // 14.142 * {-0.7071, 0.7071} = {-10, 10}, which leaves {-10, 0}.
    expectNear(world.ballVelocity(ball), {-10, 0}, 1e-3f, "bounce off 45 degrees");
}

// Gravity is left at its default here, unlike in most bounce tests, because the point is that a
// ball with no bounce settles although it is pulled into the surface at each step.
TEST(PhysicsWorld, ZeroBouncinessUnderGravityRestsAndSlides) {
    PhysicsWorld world;
    Tag floor, slope;
    add(world, Shape::box(10, 0.5f), {0, -0.5f}, 0, {1, 1}, 0, false, &floor);
    // Turned by -45 degrees, the box's top face looks up and to the right, and downhill is right
    // and down. It covers x from about 5.9 to 34.1, which keeps it and the slider away from the
    // ball dropped at x = 0.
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
        // Neither ball has a user pointer, hence the null. The slider moves right from x = 19 and
        // the floor ends at x = 10, so these begins come from the dropped ball.
        floorBegins += countEvents(world.events(), PhysicsEventKind::CollisionBegin, nullptr, &floor);
        ASSERT_GE(world.ballPosition(dropped).y, r - 1e-3f) << "fell through the floor at step " << i;
        // Distance of the slider's centre from the middle line of the slope box. Its face is 0.2
        // above that line, so a touching ball has its centre at 0.2 + 0.25 = 0.45.
        const float offSlope = dot(world.ballPosition(slider) - slopeCentre, slopeNormal);
        ASSERT_GE(offSlope, 0.2f + r - 1e-3f) << "sank into the slope at step " << i;
    }
    EXPECT_EQ(floorBegins, 1) << "a resting ball stays in one contact";
    EXPECT_NEAR(world.ballPosition(dropped).y, r, 2e-3f);
    EXPECT_NEAR(world.ballVelocity(dropped).y, 0.0f, 1e-4f) << "each step's fall is taken out again";
    const Vec2 v = world.ballVelocity(slider);
    // Without friction, gravity adds 9.81 * 0.7071 = 6.94 units per second each second along the
    // slope, on top of about 1.41 from the starting velocity. Two seconds give roughly 15, so the
    // bound of 5 leaves plenty of room.
    EXPECT_GT(dot(v, down), 5.0f) << "slides downhill, gaining speed";
    EXPECT_NEAR(dot(v, slopeNormal), 0.0f, 1e-3f) << "no bounce off the slope";
}

// ---------------------------------------------------------------- triggers and layers

struct TriggerCase {
    const char* name;
    float startX;   // the ball crosses the trigger at x = 0 moving right at 35 u/s
    float offsetY;  // how far the track passes from the trigger's centre
    // Decided by offsetY: the trigger reaches 0.02 up and the ball has radius 0.1, so a track at
    // 0.11 passes 0.09 from the box and touches, while one at 0.13 passes at 0.11 and misses.
    bool touches;
    // On a central track the two overlap while the ball's x is between -0.12 and 0.12. From
    // -3.0617 the tenth step ends at -0.145 and the eleventh at 0.147, so both ends lie outside;
    // from -3.0 the tenth ends at -0.083, which is inside.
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
    // Keeps the step index with each kind, so that the test can tell a begin and an end in one
    // step from a pair spread over two.
    std::vector<std::pair<int, PhysicsEventKind>> seen;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        for (const PhysicsEvent& e : world.events()) {
            EXPECT_EQ(e.a, &ballTag);
            EXPECT_EQ(e.b, &pickup);
            EXPECT_EQ(e.ball, ball);
            seen.emplace_back(i, e.kind);
        }
    }
    EXPECT_GT(world.ballPosition(ball).x, 5.0f) << "a trigger never stops a ball";
    if (!c.touches) {
        EXPECT_TRUE(seen.empty());
        return;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, PhysicsEventKind::TriggerBegin);
    EXPECT_EQ(seen[1].second, PhysicsEventKind::TriggerEnd);
    // A crossing that fits between two step ends must still give both events, in the order begin
    // then end, within that one step.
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
    for (int i = 0; i < 240; ++i) {
        world.step(kDt);
        begins += countEvents(world.events(), PhysicsEventKind::TriggerBegin, nullptr, &zone);
        ends += countEvents(world.events(), PhysicsEventKind::TriggerEnd, nullptr, &zone);
        // Adds 1 for each step that ends with a begin not yet matched by an end, which measures
        // the length of the overlap in steps.
        stepsInside += begins > ends;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // 4.5 units of overlap (width 4 plus a diameter) at 5 u/s.
    EXPECT_NEAR(stepsInside, 0.9f * 120, 2);
}

// The ball goes down through the floor, which fills y from -1 to 0, and ends at y = -3 in the
// middle of the trigger. Gravity is not switched off, so the unchanged velocity at the end also
// shows that a kinematic ball does not fall.
TEST(PhysicsWorld, KinematicBallPassesSolidsButReportsTriggers) {
    PhysicsWorld world;
    Board board(world, 8, 12);
    Tag zone;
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
    expectNear(world.ballVelocity(ball), {0, -10}, 1e-6f, "kinematic velocity");
}

struct LayerCase {
    const char* name;
    bool collide;
    bool trigger;
    // Whether the ball ends up beyond the wall. A trigger lets it through in any case, and a solid
    // does so when the two layers are set not to collide.
    bool passes;
};

class Layers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(Layers, MatrixDecidesHitsAndTriggers) {
    const LayerCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag wall;
    add(world, Shape::box(0.5f, 5), {3, 0}, 0, {1, 1}, 3, c.trigger, &wall);
    // Set as (10, 3) and read back below as (3, 10), so that a matrix storing one direction would
    // fail. The ball is on layer 10 and the wall on layer 3.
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
    EXPECT_EQ(world.ballPosition(ball).x > 3.0f, c.passes);
    // One begin and one end, for a bounce off the solid as well as for a pass through the trigger.
    // A masked pair reports nothing, not even for a trigger.
    EXPECT_EQ(events, c.collide ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, Layers,
                         ::testing::Values(LayerCase{"solidCollides", true, false, false},
                                           LayerCase{"solidMasked", false, false, true},
                                           LayerCase{"triggerCollides", true, true, true},
                                           LayerCase{"triggerMasked", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    // The height makes the touch fall inside a step: 1.13 - 0.25 = 0.88 units at 0.05 a step is
    // 17.6 steps. The ball bounces during the 18th step and ends it 0.02 above the touching
    // height.
    const BallId ball = world.createBall({4, 1.13f}, 0.25f, 10, &ballTag);
    world.setBallVelocity(ball, {0, -6});
    std::vector<std::pair<int, PhysicsEventKind>> log;
    for (int i = 0; i < 60; ++i) {
        world.step(kDt);
        for (const PhysicsEvent& e : world.events()) {
            EXPECT_EQ(e.a, &ballTag);
            EXPECT_EQ(e.b, &board.bottom);
            log.emplace_back(i, e.kind);
        }
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].second, PhysicsEventKind::CollisionBegin);
    EXPECT_EQ(log[1].second, PhysicsEventKind::CollisionEnd);
    // The contact outlives the step of the bounce, although the ball has already turned back, and
    // its end is reported by the step after.
    EXPECT_EQ(log[1].first, log[0].first + 1);
}

// ---------------------------------------------------------------- circle casts

struct CastCase {
    const char* name;
    Vec2 origin;
    float radius;
    Vec2 direction;
    // When empty, the test stops after checking that nothing was hit, so the distance, normal and
    // point of such a case are not looked at.
    std::optional<const char*> expectUser;  // name of the expected body, or no hit
    float distance;
    Vec2 normal;
    Vec2 point;
    // One bit per layer: 1u << 5 makes the cast pass over bodies on layer 5.
    std::uint16_t ignoreMask = 0;
    bool hitTriggers = true;
    float maxDistance = PhysicsWorld::kUnlimited;
};

class CircleCast : public ::testing::TestWithParam<CastCase> {};

// Geometry: a 2x2 box at the origin, a 2x2 box on layer 5 at (0, 6), a trigger strip across
// y = 3.5, a circle of radius 1 at (6, 0.5), an edge from (-6, -1) to (-6, 1).
TEST_P(CircleCast, AgainstKnownGeometry) {
    const CastCase& c = GetParam();
    PhysicsWorld world;
    struct Named {
        const char* name;
    };
    // Their addresses go in as user pointers and come back as void*. Casting to Named* is valid
    // because every body in this world was given a Named; a body added here without one would
    // break the name lookups below.
    static Named box{"box"}, high{"high"}, strip{"strip"}, round{"round"}, edge{"edge"};
    add(world, Shape::box(1, 1), {0, 0}, 0, {1, 1}, 0, false, &box);
    add(world, Shape::box(1, 1), {0, 6}, 0, {1, 1}, 5, false, &high);
    add(world, Shape::box(1, 0.1f), {0, 3.5f}, 0, {1, 1}, 0, true, &strip);
    add(world, Shape::circle(1), {6, 0.5f}, 0, {1, 1}, 0, false, &round);
    add(world, Shape::edge({0, -1}, {0, 1}), {-6, 0}, 0, {1, 1}, 0, false, &edge);

    const auto hit = world.circleCast(c.origin, c.radius, c.direction, c.maxDistance, c.ignoreMask, c.hitTriggers);
    if (!c.expectUser) {
        // The streamed message is evaluated just when the check fails, that is when there is a
        // hit, so an empty `hit` is not dereferenced.
        EXPECT_FALSE(hit.has_value()) << "hit " << static_cast<Named*>(hit->user)->name;
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_STREQ(static_cast<Named*>(hit->user)->name, *c.expectUser);
    EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    expectNear(hit->normal, c.normal, 1e-4f, "normal");
    expectNear(hit->point, c.point, 2e-3f, "point");
    // The direction need not be a unit vector, but the distance is in world units: "sideFace"
    // casts along {2, 0} and expects 1.5, not 0.75.
    expectNear(hit->centre, c.origin + c.direction.normalized() * hit->distance, 1e-4f, "centre");
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsWorld, CircleCast,
    ::testing::Values(
        CastCase{"face", {0.3f, 3}, 0.25f, {0, -1}, "box", 1.75f, {0, 1}, {0.3f, 1}, 0, false},
        CastCase{"corner", {3, 3}, 0.25f, {-1, -1}, "box", 2.0f * std::sqrt(2.0f) - 0.25f, {kRoot2, kRoot2}, {1, 1}},
        CastCase{"sideFace", {-3, 0.5f}, 0.5f, {2, 0}, "box", 1.5f, {-1, 0}, {-1, 0.5f}},
        CastCase{"circle", {6, 4}, 0.25f, {0, -1}, "round", 2.25f, {0, 1}, {6, 1.5f}},
        CastCase{"circleSide", {3, 0.5f}, 0.5f, {1, 0}, "round", 1.5f, {-1, 0}, {5, 0.5f}},
        CastCase{"edge", {-3, 0}, 0.25f, {-1, 0}, "edge", 2.75f, {1, 0}, {-6, 0}},
        // Touching the top face and leaving: skipped, the next thing up is reported.
        CastCase{"leaveTouching", {0, 1.25f}, 0.25f, {0, 1}, "strip", 1.9f, {0, -1}, {0, 3.4f}},
        CastCase{"slideTouching", {0, 1.25f}, 0.25f, {1, 0}, "round", 5.0f, {-0.8f, 0.6f}, {5.2f, 1.1f}},
        CastCase{"intoTouching", {0, 1.25f}, 0.25f, {0.2f, -1}, "box", 0.0f, {0, 1}, {0, 1}},
        CastCase{"intoOverlapping", {0, 1.1f}, 0.25f, {0, -1}, "box", 0.0f, {0, 1}, {0, 1}},
        CastCase{"leaveOverlapping", {0, 1.1f}, 0.25f, {0, 1}, "strip", 2.05f, {0, -1}, {0, 3.4f}},
        // Centre inside: reported at once, facing the cast.
        CastCase{"startInside", {0.5f, 0}, 0.25f, {0, 1}, "box", 0.0f, {0, -1}, {0.5f, 0}},
        CastCase{"triggersHit", {0, 3}, 0.25f, {0, 1}, "strip", 0.15f, {0, -1}, {0, 3.4f}},
        CastCase{"triggersSkipped", {0, 3}, 0.25f, {0, 1}, "high", 1.75f, {0, -1}, {0, 5}, 0, false},
        CastCase{"ignoreLayer", {0, 3}, 0.25f, {0, 1}, std::nullopt, 0, {}, {}, 1u << 5, false},
        CastCase{"ignoreOtherLayer", {0, 3}, 0.25f, {0, 1}, "high", 1.75f, {0, -1}, {0, 5}, 1u << 4, false},
        CastCase{"tooShort", {0.3f, 3}, 0.25f, {0, -1}, std::nullopt, 0, {}, {}, 0, false, 1.7f},
        CastCase{"justLongEnough", {0.3f, 3}, 0.25f, {0, -1}, "box", 1.75f, {0, 1}, {0.3f, 1}, 0, false, 1.76f},
        CastCase{"zeroDirection", {0, 3}, 0.25f, {0, 0}, std::nullopt, 0, {}, {}},
        CastCase{"nothingThere", {0, 3}, 0.25f, {-1, 0}, std::nullopt, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, CastFollowsMovedRotatedAndScaledBodies) {
    PhysicsWorld world;
    Tag tag;
    const StaticId id = world.createStatic(Shape::box(1, 1), {0, 0}, 0, {1, 1}, 0, false, &tag);
    // Turned by 45 degrees, the box has a corner straight above its centre at a distance of
    // 1.4142, so the cast should meet it at y = -1 + 1.4142 = 0.4142.
    world.setStaticTransform(id, {0, -1}, 45);
    auto hit = world.circleCast({0, 5}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, -1.0f + std::sqrt(2.0f), 1e-3f) << "the top corner of the turned box";
    world.setStaticTransform(id, {0, 0}, 0);
    // The scaled box reaches from -3 to 3 in x and up to y = 0.5. The cast at x = 2.5 would pass
    // the unscaled box, which ends at x = 1, so a hit there shows that the scale took effect.
    world.setStaticScale(id, {3, 0.5f});
    hit = world.circleCast({2.5f, 5}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    world.setStaticScale(id, {0, 1});  // unusable: logged and ignored
    EXPECT_TRUE(world.circleCast({2.5f, 5}, 0.25f, {0, -1}).has_value());
    world.setStaticEnabled(id, false);
    EXPECT_FALSE(world.circleCast({2.5f, 5}, 0.25f, {0, -1}).has_value());
}

// ---------------------------------------------------------------- static bodies

TEST(PhysicsWorld, StaticMovedThroughZoneReportsBeginThenEnd) {
    PhysicsWorld world;
    Tag zone, brick, other;
    const StaticId zoneId = world.createStatic(Shape::box(4, 1), {0, 0}, 0, {1, 1}, 0, true, &zone);
    const StaticId brickId = world.createStatic(Shape::box(0.45f, 0.45f), {0, 3}, 0, {1, 1}, 0, false, &brick);
    add(world, Shape::box(0.45f, 0.45f), {2, 3}, 0, {1, 1}, 0, false, &other);
    // The lambda returns the vector by value, so a stored result stays intact when a later call
    // steps the world again.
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
        // For two static bodies the one that was changed comes first: the brick when it is moved
        // here, the zone when it is switched off and on further down.
        EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerBegin, &brick, &zone), m.begins) << "to y=" << m.to.y;
        EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerEnd, &brick, &zone), m.ends) << "to y=" << m.to.y;
        EXPECT_EQ(ev.size(), static_cast<std::size_t>(m.begins + m.ends)) << "two solids never report";
        EXPECT_TRUE(stepEvents().empty()) << "delivered once";
    }

    // Switching the zone off ends the overlap; on again begins it.
    world.setStaticTransform(brickId, {0, 0}, 0);
    // The single event is the begin of the brick entering again; stepping here clears it, so the
    // next check sees just what disabling the zone causes.
    EXPECT_EQ(stepEvents().size(), 1u);
    world.setStaticEnabled(zoneId, false);
    std::vector<PhysicsEvent> ev = stepEvents();
    EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerEnd, &zone, &brick), 1);
    world.setStaticEnabled(zoneId, true);
    ev = stepEvents();
    EXPECT_EQ(countEvents(ev, PhysicsEventKind::TriggerBegin, &zone, &brick), 1);

    // A brick destroyed right after moving in takes its queued event with it.
    world.setStaticTransform(brickId, {0, 3}, 0);
    // This one is the end of the overlap as the brick leaves. The world now has nothing pending,
    // so an event after the next two calls could come just from the move that the destruction must
    // cancel.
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
    // Half a second at 20 units per second brings the ball to about x = 10, past the places of
    // both the wall and the trigger.
    EXPECT_GT(world.ballPosition(ball).x, 8.0f);
    world.setStaticEnabled(wallId, true);
    // Moving the ball back does not touch its velocity, so it flies at the wall again and needs
    // about 14 steps to reach it.
    world.setBallPosition(ball, {0, 0});
    EXPECT_TRUE(stepUntilHit(world, &wall, 60).has_value());
}

TEST(PhysicsWorld, ContactsEndWhenEitherSideSwitchesOff) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag zone, ballTag;
    const StaticId zoneId = world.createStatic(Shape::box(2, 2), {0, 0}, 0, {1, 1}, 0, true, &zone);
    // Created inside the zone and given no velocity: the overlap has to be found without the ball
    // moving, and the first step reports its begin.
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
    // The centres are now 0.4 apart, less than the 0.25 + 0.3 = 0.55 at which the two circles
    // touch.
    world.setStaticTransform(pickupId, {0, 0.4f}, 0);
    world.step(kDt);
    // In a contact between a ball and a static body the ball is expected as the first side, even
    // though it was the static body that moved.
    EXPECT_EQ(countEvents(world.events(), PhysicsEventKind::TriggerBegin, &ballTag, &pickup), 1);
}

TEST(PhysicsWorld, StaleIdsAreRejected) {
    PhysicsWorld world;
    const StaticId first = world.createStatic(Shape::box(1, 1), {0, 0});
    world.destroyStatic(first);
    const StaticId second = world.createStatic(Shape::box(1, 1), {10, 0});
    // With equal indexes, the index alone cannot tell the two bodies apart, so validity has to
    // rest on something more in the id. The checks below make sure that calls through the old id
    // leave the new body alone.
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
    // Reading through an id that is no longer valid gives a zero vector instead of the position of
    // another ball.
    EXPECT_EQ(world.ballPosition(ball), (Vec2{}));
    EXPECT_TRUE(StaticId{}.isNull());
    EXPECT_FALSE(world.staticValid(StaticId{}));
}

TEST(PhysicsWorld, UnusableShapesGiveNullIds) {
    PhysicsWorld world;
    const float nan = std::nanf("");
    // Covers sizes that are zero, negative or not a number, polygons without any area or with a
    // wrong number of points, and an edge of no length. Creation reports them by a null id, which
    // callers can test with isNull().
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
    // A rejected creation must not leave a body behind that counts.
    EXPECT_EQ(world.staticCount(), 0u);

    // Clockwise points, an inner point and a negative scale are fixed up, not rejected.
    const StaticId fixed =
        add(world, Shape::polygon({{-1, 1}, {1, 1}, {0.2f, 0.1f}, {1, -1}, {-1, -1}}), {0, 0}, 0, {-1, 1});
    ASSERT_TRUE(world.staticValid(fixed));
    // The outer points form the 2 by 2 square around the origin, and mirroring in x maps it onto
    // itself, so the top is met at y = 1.
    const auto hit = world.circleCast({0, 3}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
}

TEST(PhysicsWorld, GravityScaleChangesVelocity) {
    PhysicsWorld world;
    const BallId ball = world.createBall({0, 0}, 0.1f);
    world.setBallVelocity(ball, {3, 0});
    world.setBallGravityScale(ball, 0.5f);
    world.step(0.02f);
    // The ball feels half of the default gravity: 9.81 * 0.5 * 0.02 = 0.0981 is lost in the first
    // step and 0.1962 in total after the second. The sideways speed stays untouched.
    expectNear(world.ballVelocity(ball), {3.0f, -9.81f * 0.5f * 0.02f}, 1e-4f, "first step");
    world.step(0.02f);
    expectNear(world.ballVelocity(ball), {3.0f, -9.81f * 0.5f * 0.04f}, 1e-4f, "second step");
    world.setBallGravityScale(ball, 0.0f);
    world.setBallVelocity(ball, {0, 0});
    world.step(0.02f);
    // Compared exactly: with a scale of 0 not even a rounding error may creep into the velocity.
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
    // Starts exactly at touching height, its radius above the floor. Neither the contact nor the
    // passing balls may push it, so its position and velocity are compared exactly at the end.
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
    // It starts with a speed of about 14.6, the length of {-4, 14}. Each bounce halves the part
    // along the normal, so a few bounces bring it below 10.
    EXPECT_LT(world.ballVelocity(soft).length(), 10.0f);
}

// A ball keeps the static bodies near it from step to step; a body made, moved, switched off or
// replaced in between is seen at the very next step, as if the ball had asked again.
TEST(PhysicsWorld, ChangedStaticsReachBallsAtTheNextStep) {
    PhysicsWorld world;
    world.setGravity({0, 0});
    Tag brick, other;
    // Starts a ball at y = 0 and climbs 0.25 a step, so it returns with the ball at about y =
    // 0.75. The caller must destroy the ball before the next stage.
    const auto flyUp = [&](float x) {
        const BallId b = world.createBall({x, 0}, 0.25f, 10);
        world.setBallVelocity(b, {0, 30});
        for (int i = 0; i < 3; ++i) world.step(kDt);  // the ball has its list of bodies near it
        return b;
    };
    // Steps the world itself, so the number of steps passed in is also how far the ball flies on:
    // 0.25 units for each while nothing is in the way.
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
    // The bar is 0.1 thick to either side, so its underside is 0.5 above the ball's centre and
    // 0.25 above its top: about one step away. A ball that went by an outdated list would fly
    // through it.
    const StaticId made =
        add(world, Shape::box(0.5f, 0.1f), {0, world.ballPosition(a).y + 0.6f}, 0, {1, 1}, 0, false, &brick);
    EXPECT_EQ(hits(&brick, 4), 1) << "made";
    EXPECT_LT(world.ballVelocity(a).y, 0.0f);
    world.destroyBall(a);

    // Moved into its path from the side.
    const BallId b = flyUp(3);
    // The body was made at x = 0, three units off this ball's path, so a ball that was not told of
    // the move would have no reason to expect it here.
    world.setStaticTransform(made, {3, world.ballPosition(b).y + 0.6f}, 0);
    EXPECT_EQ(hits(&brick, 4), 1) << "moved";
    world.destroyBall(b);

    // Switched off: passes.
    const BallId c = flyUp(3);
    world.setStaticTransform(made, {3, world.ballPosition(c).y + 0.6f}, 0);
    world.step(kDt);
    // Puts the ball back below the body after a step in which the body was enabled and close, so
    // that the switch-off has to override what the ball has kept.
    world.setBallPosition(c, {3, world.staticPosition(made).y - 0.6f});
    world.setStaticEnabled(made, false);
    EXPECT_EQ(hits(&brick, 6), 0) << "switched off";
    world.destroyBall(c);

    // Destroyed, and another body made in its slot elsewhere: the old place is clear.
    const BallId d = flyUp(6);
    world.setStaticEnabled(made, true);
    // Placed 0.8 above instead of 0.6, so that the step below brings the ball near the body
    // without reaching it: the gap of 0.45 shrinks to about 0.2.
    world.setStaticTransform(made, {6, world.ballPosition(d).y + 0.8f}, 0);
    world.step(kDt);
    const float y = world.ballPosition(d).y;
    world.destroyStatic(made);
    add(world, Shape::box(0.5f, 0.1f), {-6, y + 0.6f}, 0, {1, 1}, 0, false, &other);
    // The order of the two calls is open in C++, but both run, so the world advances 12 steps in
    // any case and a clear path takes the ball about 3 units up.
    EXPECT_EQ(hits(&brick, 6) + hits(&other, 6), 0) << "destroyed";
    EXPECT_GT(world.ballPosition(d).y, y + 1.0f);
}

// Only the kinds either side listens for are reported, while contacts are still kept: a ball
// resting on a floor that listens for begins only hears one begin, and no ends.
TEST(PhysicsWorld, EventKindsNobodyListensForAreNotReported) {
    PhysicsWorld world;
    Tag floor, zone;
    const StaticId floorId = add(world, Shape::box(5, 0.5f), {0, -0.5f}, 0, {1, 1}, 0, false, &floor);
    const StaticId zoneId = add(world, Shape::box(1, 1), {0, 3}, 0, {1, 1}, 0, true, &zone);
    // One bit per event kind, at the position of the enum's value. Collision and trigger begins
    // are both set, so the same mask suits the solid floor and the trigger zone.
    const std::uint8_t begins =
        (1u << int(PhysicsEventKind::CollisionBegin)) | (1u << int(PhysicsEventKind::TriggerBegin));
    const std::uint8_t ends = (1u << int(PhysicsEventKind::CollisionEnd)) | (1u << int(PhysicsEventKind::TriggerEnd));
    world.setStaticEventKinds(floorId, begins);
    world.setStaticEventKinds(zoneId, begins);
    // In the first round the ball asks for nothing, so the begins counted come from the statics'
    // wishes alone. In the second it asks for ends, and those must appear although the statics do
    // not want them: one interested side is enough.
    for (const bool ballListensForEnds : {false, true}) {
        SCOPED_TRACE(ballListensForEnds ? "the ball listens for ends" : "nobody listens for ends");
        const BallId ball = world.createBall({0, 5}, 0.25f, 10);
        world.setBallEventKinds(ball, ballListensForEnds ? ends : 0);
        world.setBallVelocity(ball, {0, -10});
        world.setBallBounciness(ball, 0.0f);
        // Indexed by the event kind, so the enum values have to stay within 0 to 3.
        int counts[4] = {};
        // Two seconds are enough to fall from y = 5 through the zone, which fills y from 2 to 4,
        // and come to rest on the floor.
        for (int i = 0; i < 240; ++i) {
            world.step(kDt);
            for (const PhysicsEvent& e : world.events()) ++counts[int(e.kind)];
        }
        EXPECT_EQ(counts[int(PhysicsEventKind::CollisionBegin)], 1) << "resting on the floor begins once";
        EXPECT_EQ(counts[int(PhysicsEventKind::TriggerBegin)], 1);
        EXPECT_EQ(counts[int(PhysicsEventKind::TriggerEnd)], ballListensForEnds ? 1 : 0);
        world.setBallVelocity(ball, {0, 10});  // lifts off the floor
        world.setBallBounciness(ball, 1.0f);
        int collisionEnds = 0;
        std::vector<PhysicsEvent> taken;
        // Twelve steps are 0.1 seconds, in which the ball rises less than 1 unit. Its top stays
        // below 1.5 and does not reach the zone at y = 2, so no trigger events mix in.
        for (int i = 0; i < 12; ++i) {
            world.step(kDt);
            const std::size_t stepped = world.events().size();
            // The vector is reused from step to step, and the size check needs the old contents to
            // be replaced, not added to. The count is read beforehand because taking the events
            // leaves the world's own list empty.
            world.takeEvents(taken);
            EXPECT_EQ(taken.size(), stepped) << "taking hands over the step's reports";
            EXPECT_TRUE(world.events().empty());
            for (const PhysicsEvent& e : taken) collisionEnds += e.kind == PhysicsEventKind::CollisionEnd;
        }
        EXPECT_EQ(collisionEnds, ballListensForEnds ? 1 : 0);
        world.destroyBall(ball);
    }
}

}  // namespace

namespace {

// A session of sliding boards moves static bodies millions of times. Box2D buffers every move
// until a step looks for contacts; the world must flush that buffer, or memory grows without end.
TEST(PhysicsWorldLongRun, MovingStaticBodiesForAWhileKeepsMemoryFlat) {
    PhysicsWorld world;
    std::vector<StaticId> bricks;
    // Lays out 8 columns and 5 rows at a spacing of 1, with boxes 0.9 wide, so neighbours do not
    // touch.
    for (int i = 0; i < 40; ++i)
        bricks.push_back(world.createStatic(Shape::box(0.45f, 0.45f), {float(i % 8), float(i / 8)}));
    // Odd rounds put the bricks one unit lower and even rounds put them back. Both calls use an
    // even number of rounds and so end in the lower position, which makes the first round of the
    // next call a real move too.
    const auto slideAll = [&](int rounds) {
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t i = 0; i < bricks.size(); ++i)  // far enough to leave Box2D's fat boxes
                world.setStaticTransform(bricks[i], {float(i % 8), float(i / 8) - float(r % 2)}, 0.0f);
            // One step follows each round of 40 moves; this is where the buffered moves can be
            // flushed.
            world.step(1.0f / 120.0f);
        }
    };
    slideAll(2000);  // let every buffer reach its working size
    // Heap in use, big blocks (mapped on their own) included.
    const auto inUse = [] {
        // A glibc call, which ties this test to that C library. Its fields are as wide as size_t,
        // and mapped blocks are counted apart from the rest, hence the sum.
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::size_t before = inUse();
    slideAll(20000);  // 800,000 moves: 3 MB of move buffer if nothing flushed it
    const std::size_t after = inUse();
    // Allows 256 KiB for ordinary variation, far below the roughly 3 MB that unflushed moves would
    // add.
    EXPECT_LT(after, before + 256 * 1024) << "heap in use grew from " << before << " to " << after;
    for (StaticId id : bricks) world.destroyStatic(id);
    EXPECT_EQ(world.staticCount(), 0u);
}

}  // namespace
