#pragma once
// The exact sweep of a circle against one static fixture, on a copy of the fixture's geometry in
// world space, and the nearest-feature and gap tests the triggers use. Private to
// src/platform/physics.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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
    // An outline of four faces that each face straight along an axis (an unturned box: most
    // bricks and every wall), with the faces facing -x, +x, -y and +y. Its sweep reads a face's
    // offset as one coordinate difference, the very number the dot product with the face normal
    // gives.
    bool upright = false;
    std::array<std::uint8_t, 4> uprightFaces{};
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

// The first touch of the centre on the circles of radius r round the outline's corners.
Sweep sweepCorners(const Solid& s, Vec2 from, float r, Vec2 dir, float length);

// The same against a polygon or edge solid. The centre touches the outline grown by r either on
// a face moved out by r or on the circle of radius r round a corner.
Sweep sweepOutline(const Solid& s, Vec2 from, float r, Vec2 dir, float length);

// The first touch of the centre on face i moved out by r, for a start `sep` off the face's line
// closing on it at `closing` (> 0) per unit of travel: false when it falls beside the face.
[[gnu::always_inline]] inline bool faceHit(const Solid& s, std::size_t i, Vec2 from, float r, Vec2 dir, float sep,
                                           float closing, Sweep& out) {
    const float t = (sep - r) / closing;
    const Vec2 centre = from + dir * t;
    const Vec2 a = s.corners[i];
    const Vec2 edge = s.corners[i + 1 < static_cast<std::size_t>(s.count) ? i + 1 : 0] - a;
    const float u = dot(centre - a, edge);
    if (u < 0.0f || u > edge.lengthSquared()) return false;
    const Vec2 n = s.normals[i];
    out.kind = Sweep::Kind::Hits;
    out.distance = t;
    out.feature = {centre - n * dot(n, centre - a), n, r};
    return true;
}

// How far a point lies beyond each face line of an upright outline (negative inside): the very
// numbers the dot products with the face normals give, as coordinate differences.
struct UprightSeparations {
    float left, right, bottom, top;
};
inline UprightSeparations uprightSeparations(const Solid& s, Vec2 p) {
    return {s.corners[s.uprightFaces[0]].x - p.x, p.x - s.corners[s.uprightFaces[1]].x,
            s.corners[s.uprightFaces[2]].y - p.y, p.y - s.corners[s.uprightFaces[3]].y};
}

// sweepOutline against an upright outline, number for number, with the face offsets taken as
// coordinate differences: inline, since most candidates of a ball are upright boxes.
[[gnu::always_inline]] inline Sweep sweepUpright(const Solid& s, Vec2 from, float r, Vec2 dir, float length) {
    const std::size_t left = s.uprightFaces[0], right = s.uprightFaces[1];
    const std::size_t bottom = s.uprightFaces[2], top = s.uprightFaces[3];
    const UprightSeparations sep = uprightSeparations(s, from);
    const float sepLeft = sep.left, sepRight = sep.right, sepBottom = sep.bottom, sepTop = sep.top;
    // The whole path stays beyond one face's grown line: most candidates end here.
    if (sepLeft - std::max(dir.x, 0.0f) * length > r || sepRight - std::max(-dir.x, 0.0f) * length > r ||
        sepBottom - std::max(dir.y, 0.0f) * length > r || sepTop - std::max(-dir.y, 0.0f) * length > r)
        return {};
    // Near enough to touch already, or inside: the general sweep sorts that out.
    if (std::max(std::max(sepLeft, sepRight), std::max(sepBottom, sepTop)) < r)
        return sweepOutline(s, from, r, dir, length);
    if (!(length > 0.0f)) return {};
    // Only the face of each axis the path closes on can be crossed inwards; of the two, the one
    // first in the outline's order is taken, as sweepOutline takes it.
    std::size_t faces[2];
    float seps[2], closings[2];
    std::size_t n = 0;
    const auto consider = [&](std::size_t face, float sep, float closing) {
        if (closing <= 0.0f || sep < r) return;
        faces[n] = face;
        seps[n] = sep;
        closings[n] = closing;
        ++n;
    };
    if (dir.x > 0.0f) consider(left, sepLeft, dir.x);
    if (dir.x < 0.0f) consider(right, sepRight, -dir.x);
    if (dir.y > 0.0f) consider(bottom, sepBottom, dir.y);
    if (dir.y < 0.0f) consider(top, sepTop, -dir.y);
    if (n == 2 && faces[1] < faces[0]) {
        std::swap(faces[0], faces[1]);
        std::swap(seps[0], seps[1]);
        std::swap(closings[0], closings[1]);
    }
    for (std::size_t k = 0; k < n; ++k) {
        Sweep hit;
        if (!faceHit(s, faces[k], from, r, dir, seps[k], closings[k], hit)) continue;
        return hit.distance <= length ? hit : Sweep{};
    }
    return sweepCorners(s, from, r, dir, length);
}

}  // namespace rf::physics_internal
