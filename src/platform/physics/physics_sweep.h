#pragma once
// The exact sweep of a circle against one static fixture, on a copy of the fixture's geometry in
// world space, and the nearest-feature and gap tests the triggers use. Private to
// src/platform/physics.
#include <box2d/box2d.h>

#include <array>

#include "platform/core/math.h"

namespace rf::physics_internal {

// A fixture's geometry in world space, refreshed whenever its body moves or its fixture is
// rebuilt, so the sweep works on plain numbers instead of asking Box2D for every cast.
struct Solid {
    enum class Kind { Outline, Circle };
    Kind kind = Kind::Outline;
    // Outline: a polygon's corners, or an edge's two ends. Face i runs from corner i to corner
    // i + 1 (wrapping round) and faces normals[i]; an edge so has one face per side.
    int count = 0;
    std::array<Vec2, b2_maxPolygonVertices> corners{};
    std::array<Vec2, b2_maxPolygonVertices> normals{};
    Vec2 centre{};  // Circle
    float radius = 0.0f;
    b2AABB box{};  // the box Box2D itself gives the fixture
};

// Polygons and edges give outlines, circles circles: the only shapes buildShape makes.
Solid solidOf(const b2Shape& shape, const b2Transform& xf);

// Distance from p to the solid's surface, negative inside a polygon. Exact below `near`; from
// `near` up it may be only a lower bound, which is all it takes to rule a contact out.
float gapTo(const Solid& s, Vec2 p, float near);

// A lower bound of the distance between the segment a-b and the solid's surface (exact for a
// circle): enough to rule out most trigger candidates before asking Box2D.
float pathGapBound(const Solid& s, Vec2 a, Vec2 b);

// Nearest point of a surface to a point p, the outward normal there, and the signed distance
// from p to the surface (negative inside).
struct Feature {
    Vec2 point{};
    Vec2 normal{};
    float distance = 0.0f;
};

// The nearest feature of the solid to p. On or inside the core the normal is the face the centre
// is least deep behind; an edge has no inside, so the side the circle heads to is taken (it
// passes); at a circle's very centre, the reverse of travel.
Feature nearestFeature(const Solid& s, Vec2 p, Vec2 dirHint);

// What sweeping a circle against a solid found: a clear path, a start already touching or
// overlapping it (with the nearest feature at the start), or the first touch on the way
// (distance travelled, the point on the surface and the surface normal there).
struct Sweep {
    enum class Kind { Clear, StartsTouching, Hits };
    Kind kind = Kind::Clear;
    float distance = 0.0f;
    Feature feature;
};

// A circle of radius r leaving `from` along the unit `dir` for `length`, against a circle solid.
Sweep sweepCircle(const Solid& s, Vec2 from, float r, Vec2 dir, float length);

// The same against a polygon or edge solid. The centre touches the outline grown by r either on
// a face moved out by r or on the circle of radius r round a corner.
Sweep sweepOutline(const Solid& s, Vec2 from, float r, Vec2 dir, float length);

}  // namespace rf::physics_internal
