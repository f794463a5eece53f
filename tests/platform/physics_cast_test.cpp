// Circle casts against known geometry and against moved, rotated and scaled bodies.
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

// ---------------------------------------------------------------- circle casts

struct CastCase {
    const char* name;
    Vec2 origin;
    float radius;
    Vec2 direction;
    std::optional<const char*> expectUser;  // name of the expected body, or no hit
    // Distance is how far the circle's centre travels, not how far its rim is from the body. In
    // "face" the centre starts at y = 3 and stops at 1.25, a radius above the top face at 1, which
    // gives 1.75.
    float distance;
    Vec2 normal;
    Vec2 point;
    // One bit per layer, set to leave that layer out: 1u << 5 hides the upper box, while 1u << 4
    // changes nothing here.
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
    // The world hands the user pointer back untyped and the checks below cast it to Named without
    // any test, so each body added here must be registered with a Named.
    struct Named {
        const char* name;
    };
    static Named box{"box"}, high{"high"}, strip{"strip"}, round{"round"}, edge{"edge"};
    add(world, Shape::box(1, 1), {0, 0}, 0, {1, 1}, 0, false, &box);
    add(world, Shape::box(1, 1), {0, 6}, 0, {1, 1}, 5, false, &high);
    add(world, Shape::box(1, 0.1f), {0, 3.5f}, 0, {1, 1}, 0, true, &strip);
    add(world, Shape::circle(1), {6, 0.5f}, 0, {1, 1}, 0, false, &round);
    // The end points are local to the body, so the position (-6, 0) is what moves the edge to x =
    // -6.
    add(world, Shape::edge({0, -1}, {0, 1}), {-6, 0}, 0, {1, 1}, 0, false, &edge);

    const auto hit = world.circleCast(c.origin, c.radius, c.direction, c.maxDistance, c.ignoreMask, c.hitTriggers);
    // The message reads hit->user, which is fine only because gtest evaluates the streamed part
    // when the expectation fails, and then a hit exists.
    if (!c.expectUser) {
        EXPECT_FALSE(hit.has_value()) << "hit " << static_cast<Named*>(hit->user)->name;
        return;
    }
    // Has to be an ASSERT: the checks after it dereference the hit.
    ASSERT_TRUE(hit.has_value());
    EXPECT_STREQ(static_cast<Named*>(hit->user)->name, *c.expectUser);
    EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    expectNear(hit->normal, c.normal, 1e-4f, "normal");
    expectNear(hit->point, c.point, 2e-3f, "point");
    // The direction is normalised here because cases may pass one of any length: "sideFace" uses
    // (2, 0) and still expects 1.5. The zero direction expects no hit, so it has returned before
    // this line.
    expectNear(hit->centre, c.origin + c.direction.normalized() * hit->distance, 1e-4f, "centre");
}

// Fields left out of a case keep their defaults: no layer ignored, triggers hit, unlimited length.
// In "slideTouching" the centre moves along y = 1.25, which is 0.75 above the round body's centre.
// The radii add up to 1.25, so they meet when the centres are 1 apart in x, at x = 5. The normal
// is then (-1, 0.75) / 1.25 = (-0.8, 0.6), and the point lies one unit along it from (6, 0.5), at
// (5.2, 1.1).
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
    // Turned by 45 degrees, the box has a corner straight above its centre, sqrt(2) away, so a
    // cast down x = 0 meets it at about y = 0.414.
    world.setStaticTransform(id, {0, -1}, 45);
    auto hit = world.circleCast({0, 5}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, -1.0f + std::sqrt(2.0f), 1e-3f) << "the top corner of the turned box";
    // Undoing the move and the turn first leaves the scale as the only thing the next cast can
    // show.
    world.setStaticTransform(id, {0, 0}, 0);
    world.setStaticScale(id, {3, 0.5f});
    // At x = 2.5 the unscaled box, which reaches x = 1, would be missed even with the cast's
    // radius of 0.25. A hit at y = 0.5 therefore proves both the wider and the flatter side of the
    // scale.
    hit = world.circleCast({2.5f, 5}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    world.setStaticScale(id, {0, 1});  // unusable: logged and ignored
    // The hit at x = 2.5 shows that the earlier scale of 3 is still in force after the rejected
    // one.
    EXPECT_TRUE(world.circleCast({2.5f, 5}, 0.25f, {0, -1}).has_value());
    // The same cast that has just hit must now find nothing, so only the switch can be the cause.
    world.setStaticEnabled(id, false);
    EXPECT_FALSE(world.circleCast({2.5f, 5}, 0.25f, {0, -1}).has_value());
}

}  // namespace
}  // namespace rf::test
