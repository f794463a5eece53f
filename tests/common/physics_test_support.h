#pragma once
// Shared by the physics world's tests: a closed board of four walls, distinct addresses to stand in
// for scene objects, and the steps and counts the tests make.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/physics/physics_world.h"

namespace rf::test {

inline constexpr float kDt = 1.0f / 120.0f;
inline constexpr float kRoot2 = 0.70710678f;

// Distinct addresses to stand in for scene objects.
struct Tag {
    int n = 0;
};

// A closed board: inner area [0, width] x [0, height], walls one unit thick.
struct Board {
    Tag left{1}, right{2}, bottom{3}, top{4};
    StaticId leftId, rightId, bottomId, topId;
    float width, height;

    Board(PhysicsWorld& world, float w, float h) : width(w), height(h) {
        leftId = world.createStatic(Shape::box(0.5f, h / 2 + 1), {-0.5f, h / 2}, 0, {1, 1}, 0, false, &left);
        rightId = world.createStatic(Shape::box(0.5f, h / 2 + 1), {w + 0.5f, h / 2}, 0, {1, 1}, 0, false, &right);
        bottomId = world.createStatic(Shape::box(w / 2 + 1, 0.5f), {w / 2, -0.5f}, 0, {1, 1}, 0, false, &bottom);
        topId = world.createStatic(Shape::box(w / 2 + 1, 0.5f), {w / 2, h + 0.5f}, 0, {1, 1}, 0, false, &top);
    }
};

// Creates a static body the test relies on; a null id fails the test.
inline StaticId add(PhysicsWorld& world, const Shape& shape, Vec2 at, float angle = 0, Vec2 scale = {1, 1},
                    int layer = 0, bool trigger = false, void* user = nullptr) {
    const StaticId id = world.createStatic(shape, at, angle, scale, layer, trigger, user);
    EXPECT_TRUE(world.staticValid(id));
    return id;
}

inline int countEvents(const std::vector<PhysicsEvent>& events, PhysicsEventKind kind, const void* a, const void* b) {
    int n = 0;
    for (const PhysicsEvent& e : events)
        if (e.kind == kind && e.a == a && e.b == b) ++n;
    return n;
}

// Steps until the ball reports a collision begin with `surface`; returns that event.
inline std::optional<PhysicsEvent> stepUntilHit(PhysicsWorld& world, const void* surface, int maxSteps,
                                                float dt = kDt) {
    for (int i = 0; i < maxSteps; ++i) {
        world.step(dt);
        for (const PhysicsEvent& e : world.events())
            if (e.kind == PhysicsEventKind::CollisionBegin && e.b == surface) return e;
    }
    return std::nullopt;
}

inline void expectNear(Vec2 actual, Vec2 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

}  // namespace rf::test
