// The circle sweep works on the world's own copy of each fixture and its own grid of bodies.
// These tests hold it to an outside judge: Box2D's distance routine, bisected along the path for
// the first touch, on random casts against every kind of shape and against a crowded board that
// keeps changing. Box2D's own shape cast must agree too, within the tolerance it stops short by.
#include "platform/physics/physics_sweep.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

using rf::CastHit;
using rf::PhysicsWorld;
using rf::Shape;
using rf::StaticId;
using rf::Vec2;

constexpr float kPi = 3.14159265f;

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// A body as the judge sees it: the Box2D shape built straight from the same description.
struct Reference {
    Shape shape;
    Vec2 at;
    float angle = 0.0f;  // degrees
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
    const b2Shape* used = nullptr;
    float core = 0.0f;  // a circle's radius; polygons and edges are their own surface

    Reference(const Shape& s, Vec2 position, float degrees) : shape(s), at(position), angle(degrees) {
        switch (s.kind) {
            case rf::ShapeKind::Box:
                polygon.SetAsBox(s.halfSize.x, s.halfSize.y, toB2(s.offset), 0.0f);
                used = &polygon;
                break;
            case rf::ShapeKind::Polygon: {
                std::vector<b2Vec2> points;
                for (Vec2 p : s.points) points.push_back(toB2(p));
                polygon.Set(points.data(), static_cast<int32>(points.size()));
                used = &polygon;
                break;
            }
            case rf::ShapeKind::Circle:
                circle.m_p = toB2(s.offset);
                circle.m_radius = s.radius;
                core = s.radius;
                used = &circle;
                break;
            case rf::ShapeKind::Edge:
                edge.SetTwoSided(toB2(s.points[0]), toB2(s.points[1]));
                used = &edge;
                break;
        }
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    [[nodiscard]] b2Transform transform() const { return {toB2(at), b2Rot(angle * kPi / 180.0f)}; }

    struct Nearest {
        float distance;  // from the path to the surface; minus the core radius inside a circle, 0 inside a polygon
        Vec2 point;      // on the surface
        Vec2 normal;     // from the surface towards the path
    };

    // Nearest approach of the segment a-b (a point when a == b) to the surface.
    [[nodiscard]] Nearest nearest(Vec2 a, Vec2 b) const {
        b2DistanceInput in;
        in.proxyA.Set(used, 0);
        const b2Vec2 path[2] = {toB2(a), toB2(b)};
        in.proxyB.Set(path, (b - a).lengthSquared() > 0.0f ? 2 : 1, 0.0f);
        in.transformA = transform();
        in.transformB.SetIdentity();
        in.useRadii = false;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        const Vec2 gap = fromB2(out.pointB) - fromB2(out.pointA);
        const Vec2 n = out.distance > 0.0f ? gap / out.distance : Vec2{};
        return {out.distance - core, fromB2(out.pointA) + n * core, n};
    }

    // The centre is inside a polygon by more than `depth` (the world then lets the circle out).
    [[nodiscard]] bool deepInside(Vec2 p, float depth) const {
        if (used != &polygon) return core > 0.0f && nearest(p, p).distance < -depth;
        const b2Transform xf = transform();
        for (Vec2 d : {Vec2{depth, 0}, Vec2{-depth, 0}, Vec2{0, depth}, Vec2{0, -depth}, Vec2{}})
            if (!polygon.TestPoint(xf, toB2(p + d))) return false;
        return true;
    }
};

// Where a circle of radius r cast from o along unit dir first touches the body, by bisection on
// "the path so far comes within r". Empty when the whole path of `reach` stays clear.
std::optional<float> firstTouch(const Reference& ref, Vec2 o, Vec2 dir, float r, float reach) {
    if (ref.nearest(o, o + dir * reach).distance >= r) return std::nullopt;
    float lo = 0.0f, hi = reach;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        (ref.nearest(o, o + dir * mid).distance < r ? hi : lo) = mid;
    }
    return hi;
}

// How far Box2D's shape cast (the world's recipe before it had its own) lets the circle go.
std::optional<float> box2dCast(const Reference& ref, Vec2 o, Vec2 dir, float r, float reach, int* iterations) {
    b2ShapeCastInput in;
    in.proxyA.Set(ref.used, 0);
    const b2Vec2 centre(0.0f, 0.0f);
    in.proxyB.Set(&centre, 1, r + (ref.core > 0.0f ? b2_polygonRadius : 0.0f));
    in.transformA = ref.transform();
    in.transformB.Set(toB2(o), 0.0f);
    in.translationB = toB2(dir * reach);
    b2ShapeCastOutput out;
    if (!b2ShapeCast(&out, &in)) return std::nullopt;
    *iterations = out.iterations;
    return out.lambda * reach;
}

// ---------------------------------------------------------------- one body, random casts

struct ShapeCase {
    const char* name;
    Shape shape;
    float angle;
};

class SweepAgainstJudge : public ::testing::TestWithParam<ShapeCase> {};

// Casts from outside: the first touch, its normal and point. Casts starting on the surface: a
// contact at distance 0 exactly when moving in, facing the nearest feature. Casts from deep
// inside: reported at once, facing the cast.
TEST_P(SweepAgainstJudge, FirstTouchMatchesBisectedDistance) {
    const ShapeCase& c = GetParam();
    const Vec2 at{0.7f, -0.4f};
    PhysicsWorld world;
    int tag = 0;
    ASSERT_FALSE(world.createStatic(c.shape, at, c.angle, {1, 1}, 0, false, &tag).isNull());
    const Reference ref(c.shape, at, c.angle);

    std::mt19937 rng(20240611u + static_cast<unsigned>(c.name[0]));
    std::uniform_real_distribution<float> coord(-2.5f, 2.5f), angle(0.0f, 2.0f * kPi), radius(0.02f, 0.5f);
    int hits = 0, misses = 0, touching = 0, deep = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec2 o = at + Vec2{coord(rng), coord(rng)};
        const float a = angle(rng);
        const Vec2 dir{std::cos(a), std::sin(a)};
        const float r = radius(rng);
        const float reach = i % 5 == 0 ? PhysicsWorld::kUnlimited : 4.0f;
        const std::optional<CastHit> got = world.circleCast(o, r, dir, reach);
        // Nothing lies further off than this; the judge keeps its segments short to stay exact.
        const float judged = std::min(reach, 12.0f);
        const std::string where = "case " + std::to_string(i);

        const Reference::Nearest start = ref.nearest(o, o);
        if (ref.deepInside(o, 5e-3f)) {
            ++deep;
            ASSERT_TRUE(got.has_value()) << where;
            EXPECT_EQ(got->distance, 0.0f) << where;
            EXPECT_NEAR(dot(got->normal, dir), -1.0f, 1e-5f) << where;
            continue;
        }
        if (start.distance < r - 1e-3f && start.distance > 1e-2f) {
            const float into = dot(start.normal, dir);
            if (std::fabs(into) < 0.02f) continue;  // sliding along: too close to call
            ++touching;
            if (into > 0.0f) {
                EXPECT_FALSE(got.has_value()) << where << ": leaving the surface it starts on";
                continue;
            }
            ASSERT_TRUE(got.has_value()) << where;
            EXPECT_EQ(got->distance, 0.0f) << where;
            EXPECT_NEAR(got->normal.x, start.normal.x, 1e-3f) << where;
            EXPECT_NEAR(got->normal.y, start.normal.y, 1e-3f) << where;
            EXPECT_NEAR(distance(got->point, start.point), 0.0f, 1e-4f) << where;
            continue;
        }
        if (start.distance < r + 1e-3f) continue;  // on the verge of touching

        const float clearance = ref.nearest(o, o + dir * judged).distance - r;
        if (std::fabs(clearance) < 1e-3f) continue;  // a near miss
        const std::optional<float> touch = firstTouch(ref, o, dir, r, judged);
        if (!touch) {
            ++misses;
            EXPECT_FALSE(got.has_value()) << where << ": hit at " << got->distance;
            continue;
        }
        const Vec2 centre = o + dir * *touch;
        const Reference::Nearest there = ref.nearest(centre, centre);
        if (dot(there.normal, dir) > -0.02f) continue;  // grazing
        ++hits;
        ASSERT_TRUE(got.has_value()) << where << ": missed a touch at " << *touch;
        EXPECT_NEAR(got->distance, *touch, 1e-4f + 1e-6f * *touch) << where;
        EXPECT_NEAR(got->normal.x, there.normal.x, 1e-3f) << where;
        EXPECT_NEAR(got->normal.y, there.normal.y, 1e-3f) << where;
        EXPECT_NEAR(distance(got->point, there.point), 0.0f, 1e-3f) << where;
        EXPECT_NEAR(distance(got->centre, centre), 0.0f, 1e-4f + 1e-6f * *touch) << where;

        int iterations = 0;
        const std::optional<float> cast = box2dCast(ref, o, dir, r, judged, &iterations);
        ASSERT_TRUE(cast.has_value()) << where << ": Box2D's cast missed it";
        if (iterations >= 20) continue;  // gave up early: it says nothing
        // Box2D stops once within its tolerance (half a linear slop) of the target distance.
        const float short_ = 0.5f * b2_linearSlop / -dot(there.normal, dir) + 1e-4f;
        EXPECT_LE(*cast, *touch + 1e-4f + 1e-6f * *touch) << where;
        EXPECT_GE(*cast, *touch - short_) << where;
    }
    // The random cases really reached every branch.
    EXPECT_GT(hits, 250);
    EXPECT_GT(misses, 250);
    EXPECT_GT(touching, 40);
    if (c.shape.kind != rf::ShapeKind::Edge) {
        EXPECT_GT(deep, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsSweep, SweepAgainstJudge,
    ::testing::Values(
        ShapeCase{"brick", Shape::box(0.45f, 0.45f), 0.0f}, ShapeCase{"turnedBrick", Shape::box(0.45f, 0.45f), 30.0f},
        ShapeCase{"offsetWall", Shape::box(2.0f, 0.5f, {0.3f, 0.2f}), -12.0f},
        ShapeCase{"slope", Shape::triangleBottomLeft(1.8f), 0.0f},
        ShapeCase{"isosceles", Shape::triangleIsosceles(1.8f), 75.0f},
        ShapeCase{"hexagon",
                  Shape::polygon({{1, 0}, {0.5f, 0.87f}, {-0.5f, 0.87f}, {-1, 0}, {-0.5f, -0.87f}, {0.5f, -0.87f}}),
                  10.0f},
        ShapeCase{"round", Shape::circle(0.6f), 0.0f},
        ShapeCase{"offsetRound", Shape::circle(0.3f, {0.5f, 0.0f}), 40.0f},
        ShapeCase{"edge", Shape::edge({-1.0f, -0.5f}, {1.2f, 0.6f}), 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- many bodies that keep changing

// A crowded board (bricks, pick-ups, long walls, one floor far wider than the rest) whose bodies
// move, switch off and on, vanish and appear between rounds of casts. The world's nearest hit
// must be the nearest of all enabled bodies, found one by one.
TEST(PhysicsSweep, NearestHitAmongChangingBodies) {
    struct Body {
        std::unique_ptr<Reference> ref;
        StaticId id;
        bool enabled = true;
        int tag = 0;
    };
    PhysicsWorld world;
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f), turn(0.0f, 90.0f), unit(0.0f, 1.0f);
    std::vector<std::unique_ptr<Body>> bodies;
    auto make = [&](const Shape& shape, Vec2 at, float angle) {
        auto b = std::make_unique<Body>();
        b->ref = std::make_unique<Reference>(shape, at, angle);
        b->id = world.createStatic(shape, at, angle, {1, 1}, 0, false, &b->tag);
        ASSERT_FALSE(b->id.isNull());
        bodies.push_back(std::move(b));
    };
    auto randomBody = [&] {
        const Vec2 at{coord(rng), coord(rng)};
        const float pick = unit(rng);
        if (pick < 0.5f)
            make(Shape::box(0.45f, 0.45f), at, pick < 0.4f ? 0.0f : turn(rng));
        else if (pick < 0.7f)
            make(Shape::circle(0.3f), at, 0.0f);
        else
            make(Shape::triangleTopRight(0.9f), at, turn(rng));
    };
    for (int i = 0; i < 80; ++i) randomBody();
    make(Shape::box(0.5f, 12.0f), {-11.0f, 0.0f}, 0.0f);
    make(Shape::box(0.5f, 12.0f), {11.0f, 0.0f}, 0.0f);
    make(Shape::box(12.0f, 0.5f), {0.0f, 11.0f}, 0.0f);
    make(Shape::box(600.0f, 1.0f), {0.0f, -14.0f}, 0.0f);

    std::uniform_real_distribution<float> origin(-16.0f, 16.0f), angle(0.0f, 2.0f * kPi), radius(0.05f, 0.3f);
    int compared = 0, hits = 0;
    // Each round makes one kind of change, so a grid that misses any one kind shows it: moves;
    // a third of the bodies off (and one moved); those back on; removals only; removals and new
    // bodies.
    std::vector<Body*> switchedOff;
    for (int round = 0; round < 6; ++round) {
        std::uniform_int_distribution<std::size_t> any(0, bodies.size() - 1);
        if (round == 1)
            for (int k = 0; k < 15; ++k) {
                Body& b = *bodies[any(rng)];
                b.ref->at = {coord(rng), coord(rng)};
                world.setStaticTransform(b.id, b.ref->at, b.ref->angle);
            }
        if (round == 2) {
            for (std::size_t k = 0; k < bodies.size(); k += 3) {
                bodies[k]->enabled = false;
                world.setStaticEnabled(bodies[k]->id, false);
                switchedOff.push_back(bodies[k].get());
            }
            Body& moved = *bodies[1];
            moved.ref->at = {coord(rng), coord(rng)};
            world.setStaticTransform(moved.id, moved.ref->at, moved.ref->angle);
        }
        if (round == 3)
            for (Body* b : switchedOff) {
                b->enabled = true;
                world.setStaticEnabled(b->id, true);
            }
        if (round >= 4)
            for (int k = 0; k < 6; ++k) {
                const std::size_t i = any(rng) % bodies.size();
                world.destroyStatic(bodies[i]->id);
                bodies.erase(bodies.begin() + static_cast<std::ptrdiff_t>(i));
                if (round == 5) randomBody();  // takes the freed slot
            }
        for (int i = 0; i < 400; ++i) {
            const Vec2 o{origin(rng), origin(rng)};
            const float a = angle(rng);
            const Vec2 dir{std::cos(a), std::sin(a)};
            const float r = radius(rng);
            const float reach = i % 4 == 0 ? 40.0f : 3.0f;
            struct Touch {
                float distance;
                const Body* body;
            };
            std::vector<Touch> touches;
            bool unclear = false;
            for (const auto& b : bodies) {
                if (!b->enabled) continue;
                if (b->ref->nearest(o, o).distance < r + 1e-3f) unclear = true;  // starts on or in it
                if (std::fabs(b->ref->nearest(o, o + dir * reach).distance - r) < 1e-3f) unclear = true;
                if (const auto t = firstTouch(*b->ref, o, dir, r, reach)) {
                    const Vec2 centre = o + dir * *t;
                    if (dot(b->ref->nearest(centre, centre).normal, dir) > -0.02f) unclear = true;  // grazing
                    touches.push_back({*t, b.get()});
                }
            }
            if (unclear) continue;
            std::sort(touches.begin(), touches.end(),
                      [](const Touch& x, const Touch& y) { return x.distance < y.distance; });
            const std::optional<CastHit> got = world.circleCast(o, r, dir, reach);
            const std::string where = "round " + std::to_string(round) + " cast " + std::to_string(i);
            ++compared;
            if (touches.empty()) {
                EXPECT_FALSE(got.has_value()) << where;
                continue;
            }
            ++hits;
            ASSERT_TRUE(got.has_value()) << where << ": missed a touch at " << touches[0].distance;
            EXPECT_NEAR(got->distance, touches[0].distance, 2e-4f) << where;
            if (touches.size() == 1 || touches[1].distance - touches[0].distance > 1e-3f) {
                EXPECT_EQ(got->user, &touches[0].body->tag) << where;
            }
        }
    }
    EXPECT_GT(compared, 1500);
    EXPECT_GT(hits, 600);
}

// Equally near surfaces: the body made first wins, however the bodies were moved since and
// however large they are.
TEST(PhysicsSweep, TiesGoToTheEarlierBody) {
    PhysicsWorld world;
    int first = 0, second = 0, third = 0, floor = 0;
    const StaticId a = world.createStatic(Shape::box(1, 1), {0, 0}, 0, {1, 1}, 0, false, &first);
    const StaticId b = world.createStatic(Shape::box(1, 1), {5, 0}, 0, {1, 1}, 0, false, &second);
    (void)world.createStatic(Shape::box(1, 1), {-5, 0}, 0, {1, 1}, 0, false, &third);
    world.setStaticTransform(b, {0, 0}, 0);
    world.setStaticTransform(a, {9, 9}, 0);
    world.setStaticTransform(a, {0, 0}, 0);
    for (Vec2 from : {Vec2{0, 5}, Vec2{0, -5}, Vec2{3, 0.2f}}) {
        const auto hit = world.circleCast(from, 0.25f, -from);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->user, &first);
    }
    // A floor far wider than the board, made last, flush with the bricks' tops.
    (void)world.createStatic(Shape::box(600, 1), {0, 0}, 0, {1, 1}, 0, false, &floor);
    const auto hit = world.circleCast({0, 4}, 0.25f, {0, -1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->user, &first);
    EXPECT_EQ(world.circleCast({20, 4}, 0.25f, {0, -1}).value_or(CastHit{}).user, &floor);
}

// The sweep of an unturned box, and the gaps the triggers test, take each face offset as a
// coordinate difference: they must give the general outline's answers number for number (the
// game's runs replay bit for bit), and only boxes whose faces lie exactly along the axes may.
TEST(PhysicsSweep, UprightBoxesSweepAsEveryOutlineDoes) {
    using namespace rf::physics_internal;
    struct Case {
        const char* name;
        Vec2 half, at;
        float degrees;
        bool upright;
    };
    const Case cases[] = {{"brick", {0.45f, 0.45f}, {3.5f, 7.5f}, 0.0f, true},
                          {"wall", {0.5f, 9.0f}, {-0.5f, 4.0f}, 0.0f, true},
                          {"halfTurn", {0.45f, 0.3f}, {1.25f, -2.0f}, 180.0f, false},
                          {"turned", {0.45f, 0.45f}, {0.0f, 0.0f}, 30.0f, false}};
    for (const Case& c : cases) {
        b2PolygonShape box;
        box.SetAsBox(c.half.x, c.half.y);
        b2Transform xf;
        xf.Set(toB2(c.at), c.degrees * kPi / 180.0f);
        const Solid solid = solidOf(box, xf);
        EXPECT_EQ(solid.upright, c.upright) << c.name;
        if (!solid.upright) continue;
        Solid plain = solid;
        plain.upright = false;
        std::mt19937 rng(7u);
        std::uniform_real_distribution<float> off(-2.0f, 2.0f), turn(0.0f, 2.0f * kPi), radius(0.02f, 0.5f),
            length(0.0f, 1.5f);
        int hits = 0, touching = 0;
        for (int i = 0; i < 20000; ++i) {
            // Starts along the faces' grown lines and at the corners too, where the two ways part.
            Vec2 from = c.at + Vec2{off(rng) * (c.half.x + 0.5f), off(rng) * (c.half.y + 0.5f)};
            if (i % 4 == 0) from.x = c.at.x + (i % 8 == 0 ? 1.0f : -1.0f) * (c.half.x + 0.25f);
            const float a = turn(rng);
            const Vec2 dir{std::cos(a), std::sin(a)};
            const float r = i % 4 == 0 ? 0.25f : radius(rng), len = length(rng);
            const Sweep fast = sweepUpright(solid, from, r, dir, len);
            const Sweep general = sweepOutline(solid, from, r, dir, len);
            const std::string where = std::string(c.name) + " case " + std::to_string(i);
            EXPECT_EQ(gapTo(solid, from, r), gapTo(plain, from, r)) << where;
            EXPECT_EQ(pathGapBound(solid, from, from + dir * len), pathGapBound(plain, from, from + dir * len))
                << where;
            ASSERT_EQ(fast.kind, general.kind) << where;
            if (fast.kind == Sweep::Kind::Clear) continue;
            (fast.kind == Sweep::Kind::Hits ? hits : touching) += 1;
            EXPECT_EQ(fast.distance, general.distance) << where;
            EXPECT_EQ(fast.feature.point, general.feature.point) << where;
            EXPECT_EQ(fast.feature.normal, general.feature.normal) << where;
            EXPECT_EQ(fast.feature.distance, general.feature.distance) << where;
        }
        EXPECT_GT(hits, 2000) << c.name;
        EXPECT_GT(touching, 200) << c.name;
    }
}

// An edge has no inside: a circle whose centre lies on it passes, whichever way it heads.
TEST(PhysicsSweep, CentreOnAnEdgePassesThrough) {
    for (const Vec2 velocity : {Vec2{5, 0}, Vec2{-5, 0}, Vec2{3, 4}, Vec2{-3, -4}}) {
        PhysicsWorld world;
        world.setGravity({0, 0});
        int edge = 0;
        ASSERT_FALSE(world.createStatic(Shape::edge({0, -1}, {0, 1}), {0, 0}, 0, {1, 1}, 0, false, &edge).isNull());
        EXPECT_FALSE(world.circleCast({0, 0.3f}, 0.2f, velocity, 1.0f).has_value());
        const rf::BallId ball = world.createBall({0, 0.3f}, 0.2f, 10);
        world.setBallVelocity(ball, velocity);
        world.step(0.01f);
        for (const rf::PhysicsEvent& e : world.events()) EXPECT_NE(e.kind, rf::PhysicsEventKind::CollisionBegin);
        EXPECT_NEAR(distance(world.ballPosition(ball), Vec2{0, 0.3f} + velocity * 0.01f), 0.0f, 1e-5f);
        EXPECT_EQ(world.ballVelocity(ball), velocity);
    }
}

}  // namespace
