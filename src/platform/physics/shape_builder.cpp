// Shape factories and the checked conversion of a Shape to the Box2D shape its fixture uses.
#include "platform/physics/shape_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/physics/physics_geometry.h"

namespace rf {

namespace physics_internal {

namespace {

// Convex hull, counter-clockwise, near-duplicate and collinear points removed.
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    // The chain below walks the points from left to right, so it relies on this order; ties in x
    // are settled by y.
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> unique;
    for (Vec2 p : pts) {
        // Checked against every kept point, because two points closer than the weld distance need
        // not be neighbours in the sorted order.
        const bool near = std::any_of(unique.begin(), unique.end(),
                                      [&](Vec2 q) { return (p - q).lengthSquared() < kWeldDistance * kWeldDistance; });
        if (!near) unique.push_back(p);
    }
    // One or two points are handed back as they are; buildShape rejects any hull with fewer than
    // 3.
    if (unique.size() < 3) return unique;
    std::vector<Vec2> hull(2 * unique.size());
    std::size_t k = 0;
    auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return cross(a - o, b - o); };
    // Lower chain: the last point is dropped while it does not make a clear left turn, which also
    // removes collinear points.
    for (Vec2 p : unique) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 1e-7f) --k;
        hull[k++] = p;
    }
    // Upper chain, walked back from the second-last point since the last one already ends the
    // lower chain. The lower limit keeps the pops from eating into that chain.
    for (std::size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2 p = unique[i];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 1e-7f) --k;
        hull[k++] = p;
    }
    // The walk back ends on the starting point again, so the last entry is a duplicate. A unit
    // square leaves k at 5 and gives 4 points; points on one line give only 2.
    hull.resize(k - 1);
    return hull;
}

// Shoelace sum, positive for counter-clockwise points, which is the order convexHull returns. A
// unit square sums to 2 and gives 1.
float polygonArea(const std::vector<Vec2>& pts) {
    float area = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) area += cross(pts[i], pts[(i + 1) % pts.size()]);
    return 0.5f * area;
}

}  // namespace

// Each failure returns before anything in `out` is written, so `used` is set only together with an
// empty result.
std::string buildShape(const Shape& shape, Vec2 scale, BuiltShape& out) {
    // Tested by magnitude, so a negative scale is accepted and mirrors the shape.
    if (!finite(scale) || std::fabs(scale.x) < kMinExtent || std::fabs(scale.y) < kMinExtent)
        return "scale must be finite and non-zero";
    if (!finite(shape.offset)) return "offset must be finite";
    // Sizes take the unsigned scale while centres and points keep the sign: mirroring moves a box
    // to the other side but must not make its half size negative.
    const Vec2 absScale{std::fabs(scale.x), std::fabs(scale.y)};
    // The offset is added before scaling and so is scaled too: x = 1 with offset 2 and scale 3
    // lands at 9.
    auto scaled = [&](Vec2 p) { return Vec2{(p.x + shape.offset.x) * scale.x, (p.y + shape.offset.y) * scale.y}; };
    switch (shape.kind) {
        case ShapeKind::Box: {
            const Vec2 h{shape.halfSize.x * absScale.x, shape.halfSize.y * absScale.y};
            if (!finite(h) || h.x < kMinExtent || h.y < kMinExtent) return "box half size must be positive";
            const Vec2 c{shape.offset.x * scale.x, shape.offset.y * scale.y};
            out.polygon.SetAsBox(h.x, h.y, toB2(c), 0.0f);
            out.used = &out.polygon;
            return {};
        }
        case ShapeKind::Circle: {
            // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 with scale
            // (2, 3) gives 1.5.
            const float r = shape.radius * std::max(absScale.x, absScale.y);
            if (!std::isfinite(r) || r < kMinExtent) return "circle radius must be positive";
            out.circle.m_p = toB2(Vec2{shape.offset.x * scale.x, shape.offset.y * scale.y});
            out.circle.m_radius = r;
            out.coreRadius = r;
            out.used = &out.circle;
            return {};
        }
        case ShapeKind::Polygon: {
            // The hull never has more points than the input, so this limit also guarantees that
            // they fit in `verts`.
            if (shape.points.size() < 3 || shape.points.size() > b2_maxPolygonVertices)
                return "polygon needs 3 to 8 points, got " + std::to_string(shape.points.size());
            std::vector<Vec2> pts;
            for (Vec2 p : shape.points) {
                if (!finite(p)) return "polygon point must be finite";
                pts.push_back(scaled(p));
            }
            // A mirroring scale reverses the winding; rebuilding the hull makes it
            // counter-clockwise again. A concave outline is filled out to its hull.
            const std::vector<Vec2> hull = convexHull(std::move(pts));
            // Welding and collinear removal can leave fewer than 3 points even when the input had
            // enough, and a thin sliver can still fail on area.
            if (hull.size() < 3 || polygonArea(hull) < kMinArea) return "polygon is degenerate";
            std::array<b2Vec2, b2_maxPolygonVertices> verts{};
            for (std::size_t i = 0; i < hull.size(); ++i) verts[i] = toB2(hull[i]);
            out.polygon.Set(verts.data(), static_cast<int32>(hull.size()));
            out.used = &out.polygon;
            return {};
        }
        case ShapeKind::Edge: {
            if (shape.points.size() != 2) return "edge needs 2 points";
            if (!finite(shape.points[0]) || !finite(shape.points[1])) return "edge point must be finite";
            const Vec2 a = scaled(shape.points[0]);
            const Vec2 b = scaled(shape.points[1]);
            if ((a - b).length() < kWeldDistance) return "edge is too short";
            // Two-sided edges collide from both sides, so the order of a and b does not matter.
            out.edge.SetTwoSided(toB2(a), toB2(b));
            out.used = &out.edge;
            return {};
        }
    }
    return "unknown shape kind";
}

}  // namespace physics_internal

// The factories only record values; checks wait until buildShape, where the scale is known as
// well.
Shape Shape::box(float halfWidth, float halfHeight, Vec2 offset) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.halfSize = {halfWidth, halfHeight};
    s.offset = offset;
    return s;
}

Shape Shape::circle(float radius, Vec2 offset) {
    Shape s;
    s.kind = ShapeKind::Circle;
    s.radius = radius;
    s.offset = offset;
    return s;
}

Shape Shape::polygon(std::vector<Vec2> points) {
    Shape s;
    s.kind = ShapeKind::Polygon;
    s.points = std::move(points);
    return s;
}

Shape Shape::edge(Vec2 a, Vec2 b) {
    Shape s;
    s.kind = ShapeKind::Edge;
    s.points = {a, b};
    return s;
}

// `size` is the full side of the bounding square, which is centred on the origin: size 2 gives
// (-1, -1), (1, -1), (-1, 1), with the right angle at the first point.
Shape Shape::triangleBottomLeft(float size) {
    const float h = 0.5f * size;
    return polygon({{-h, -h}, {h, -h}, {-h, h}});
}

Shape Shape::triangleBottomRight(float size) {
    const float h = 0.5f * size;
    return polygon({{-h, -h}, {h, -h}, {h, h}});
}

Shape Shape::triangleTopLeft(float size) {
    const float h = 0.5f * size;
    return polygon({{-h, h}, {-h, -h}, {h, h}});
}

Shape Shape::triangleTopRight(float size) {
    const float h = 0.5f * size;
    return polygon({{h, h}, {-h, h}, {h, -h}});
}

// Base and height both equal `size`, with the apex above the middle of the base.
Shape Shape::triangleIsosceles(float size) {
    const float h = 0.5f * size;
    return polygon({{-h, -h}, {h, -h}, {0.0f, h}});
}

}  // namespace rf
