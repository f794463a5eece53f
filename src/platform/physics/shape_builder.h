#pragma once
// Shape -> Box2D shape, with every check Box2D would otherwise assert on. Private to
// src/platform/physics.
#include <box2d/box2d.h>

#include <string>

#include "platform/physics/physics_world.h"

namespace rf::physics_internal {

// The Box2D shape built from a Shape and a scale; only the member named by `used` is live.
struct BuiltShape {
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2EdgeShape edge;
    const b2Shape* used = nullptr;
    float coreRadius = 0.0f;  // circle radius; polygons and edges are their own surface
};

// Returns an empty string on success, else why the shape cannot be built. Box2D asserts on
// degenerate polygons, so everything is checked here first.
std::string buildShape(const Shape& shape, Vec2 scale, BuiltShape& out);

}  // namespace rf::physics_internal
