// Sections:
//   shape helpers      Shape factories, hull fix-up, Shape -> Box2D shape
//   solids and grid    fixtures in world space, exact circle sweeps, the broadphase balls use
//   geometry           closest feature, sweep against one fixture, trigger tests
//   world              Impl: slots, layer matrix, static overlap bookkeeping
//   balls              the per-ball step
//   public API         thin wrappers over Impl
#include "platform/physics/physics_world.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/log/log.h"

namespace rf {

namespace {

constexpr float kPi = 3.14159265358979f;
// A hit counts only when the circle moves into the surface; this rejects a circle that
// starts touching the surface it is leaving.
constexpr float kApproachDot = -1e-3f;
// Distance kept from a surface after a hit, so the next sweep does not start overlapping.
constexpr float kSkin = 1e-4f;
// A centre this far inside a shape is stuck in it rather than on its surface.
constexpr float kDeepOverlap = 1e-3f;
// Query boxes grow by this much: the cast against a circle fixture uses a radius larger by
// Box2D's polygon skin.
constexpr float kQueryMargin = 2.0f * b2_polygonRadius;
// Trigger candidates this much further off than the ball's radius are apart beyond any rounding.
constexpr float kCullMargin = 1e-4f;
// Box2D welds points closer than this; a hull must not depend on that.
constexpr float kWeldDistance = b2_linearSlop;
constexpr float kMinArea = 1e-5f;
constexpr float kMinExtent = 1e-3f;

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float toRadians(float degrees) { return degrees * kPi / 180.0f; }

b2AABB segmentBox(Vec2 a, Vec2 b, float grow) {
    b2AABB box;
    box.lowerBound.Set(std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow);
    box.upperBound.Set(std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow);
    return box;
}

// Convex hull, counter-clockwise, near-duplicate and collinear points removed.
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> unique;
    for (Vec2 p : pts) {
        const bool near = std::any_of(unique.begin(), unique.end(),
                                      [&](Vec2 q) { return (p - q).lengthSquared() < kWeldDistance * kWeldDistance; });
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return unique;
    std::vector<Vec2> hull(2 * unique.size());
    std::size_t k = 0;
    auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return cross(a - o, b - o); };
    for (Vec2 p : unique) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 1e-7f) --k;
        hull[k++] = p;
    }
    for (std::size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2 p = unique[i];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 1e-7f) --k;
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return hull;
}

float polygonArea(const std::vector<Vec2>& pts) {
    float area = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) area += cross(pts[i], pts[(i + 1) % pts.size()]);
    return 0.5f * area;
}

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
std::string buildShape(const Shape& shape, Vec2 scale, BuiltShape& out) {
    if (!finite(scale) || std::fabs(scale.x) < kMinExtent || std::fabs(scale.y) < kMinExtent)
        return "scale must be finite and non-zero";
    if (!finite(shape.offset)) return "offset must be finite";
    const Vec2 absScale{std::fabs(scale.x), std::fabs(scale.y)};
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
            const float r = shape.radius * std::max(absScale.x, absScale.y);
            if (!std::isfinite(r) || r < kMinExtent) return "circle radius must be positive";
            out.circle.m_p = toB2(Vec2{shape.offset.x * scale.x, shape.offset.y * scale.y});
            out.circle.m_radius = r;
            out.coreRadius = r;
            out.used = &out.circle;
            return {};
        }
        case ShapeKind::Polygon: {
            if (shape.points.size() < 3 || shape.points.size() > b2_maxPolygonVertices)
                return "polygon needs 3 to 8 points, got " + std::to_string(shape.points.size());
            std::vector<Vec2> pts;
            for (Vec2 p : shape.points) {
                if (!finite(p)) return "polygon point must be finite";
                pts.push_back(scaled(p));
            }
            const std::vector<Vec2> hull = convexHull(std::move(pts));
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
            out.edge.SetTwoSided(toB2(a), toB2(b));
            out.used = &out.edge;
            return {};
        }
    }
    return "unknown shape kind";
}

// ---------------------------------------------------------------- solids and the grid

// A fixture's geometry in world space, refreshed whenever its body moves or its fixture is
// rebuilt, so the sweep works on plain numbers instead of asking Box2D for every cast.
struct Solid {
    enum class Kind { Outline, Circle, Other };
    Kind kind = Kind::Other;
    // Outline: a polygon's corners, or an edge's two ends. Face i runs from corner i to corner
    // i + 1 (wrapping round) and faces normals[i]; an edge so has one face per side.
    int count = 0;
    std::array<Vec2, b2_maxPolygonVertices> corners{};
    std::array<Vec2, b2_maxPolygonVertices> normals{};
    Vec2 centre{};  // Circle
    float radius = 0.0f;
    b2AABB box{};  // the box Box2D itself gives the fixture
};

Solid solidOf(const b2Shape& shape, const b2Transform& xf) {
    Solid s;
    switch (shape.GetType()) {
        case b2Shape::e_polygon: {
            const auto& poly = static_cast<const b2PolygonShape&>(shape);
            s.kind = Solid::Kind::Outline;
            s.count = poly.m_count;
            for (int32 i = 0; i < poly.m_count; ++i) {
                s.corners[static_cast<std::size_t>(i)] = fromB2(b2Mul(xf, poly.m_vertices[i]));
                s.normals[static_cast<std::size_t>(i)] = fromB2(b2Mul(xf.q, poly.m_normals[i]));
            }
            break;
        }
        case b2Shape::e_edge: {
            const auto& edge = static_cast<const b2EdgeShape&>(shape);
            s.kind = Solid::Kind::Outline;
            s.count = 2;
            s.corners[0] = fromB2(b2Mul(xf, edge.m_vertex1));
            s.corners[1] = fromB2(b2Mul(xf, edge.m_vertex2));
            const Vec2 along = fromB2(b2Mul(xf.q, edge.m_vertex2 - edge.m_vertex1)).normalized();
            s.normals[0] = {along.y, -along.x};
            s.normals[1] = -s.normals[0];
            break;
        }
        case b2Shape::e_circle: {
            const auto& circle = static_cast<const b2CircleShape&>(shape);
            s.kind = Solid::Kind::Circle;
            s.centre = fromB2(b2Mul(xf, circle.m_p));
            s.radius = circle.m_radius;
            break;
        }
        default:
            break;  // chains are never built; they keep Box2D's own cast
    }
    shape.ComputeAABB(&s.box, xf, 0);
    return s;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float lengthSquared = ab.lengthSquared();
    const float t = lengthSquared > 0.0f ? std::clamp(dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

// Distance from p to the solid's surface, negative inside a polygon. Exact below `near`; from
// `near` up it may be only a lower bound, which is all it takes to rule a contact out.
float gapTo(const Solid& s, Vec2 p, float near) {
    if (s.kind == Solid::Kind::Circle) return (p - s.centre).length() - s.radius;
    float farthest = -std::numeric_limits<float>::max();
    for (int i = 0; i < s.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        farthest = std::max(farthest, dot(s.normals[k], p - s.corners[k]));
    }
    // Inside, the depth is the nearest face's; far away, a face line alone proves it.
    if (farthest <= 0.0f || farthest >= near) return farthest;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < s.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        best = std::min(best, segmentDistance(p, s.corners[k], s.corners[(k + 1) % static_cast<std::size_t>(s.count)]));
    }
    return best;
}

// A lower bound of the distance between the segment a-b and the solid's surface (exact for a
// circle): enough to rule out most trigger candidates before asking Box2D.
float pathGapBound(const Solid& s, Vec2 a, Vec2 b) {
    if (s.kind == Solid::Kind::Circle) return segmentDistance(s.centre, a, b) - s.radius;
    if (s.kind != Solid::Kind::Outline) return -std::numeric_limits<float>::max();
    float bound = -std::numeric_limits<float>::max();
    for (int i = 0; i < s.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        bound = std::max(bound, std::min(dot(s.normals[k], a - s.corners[k]), dot(s.normals[k], b - s.corners[k])));
    }
    return bound;
}

// Nearest point of a surface to a point p, the outward normal there, and the signed distance
// from p to the surface (negative inside).
struct Feature {
    Vec2 point{};
    Vec2 normal{};
    float distance = 0.0f;
};

// A centre this close to a shape's core counts as on it: there the nearest point gives no normal.
constexpr float kOnCore = 1e-5f;

// The nearest feature of the solid to p. On or inside the core the normal is the face the centre
// is least deep behind; an edge has no inside, so the side the circle heads to is taken (it
// passes); at a circle's very centre, the reverse of travel.
Feature nearestFeature(const Solid& s, Vec2 p, Vec2 dirHint) {
    Feature f;
    if (s.kind == Solid::Kind::Circle) {
        const Vec2 d = p - s.centre;
        const float len = d.length();
        if (len > kOnCore) {
            f.normal = d / len;
            f.distance = len - s.radius;
            f.point = s.centre + f.normal * s.radius;
        } else {
            f.normal = dirHint.lengthSquared() > 0.0f ? -dirHint : Vec2{0.0f, 1.0f};
            f.distance = -s.radius;
            f.point = p + f.normal * s.radius;
        }
        return f;
    }
    const auto count = static_cast<std::size_t>(s.count);
    std::size_t deepest = 0;
    float farthest = -std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < count; ++i) {
        const float sep = dot(s.normals[i], p - s.corners[i]);
        if (sep > farthest) {
            farthest = sep;
            deepest = i;
        }
    }
    float bestSquared = std::numeric_limits<float>::max();
    std::size_t face = 0;
    float at = 0.0f;
    Vec2 nearest{};
    if (farthest > 0.0f)
        for (std::size_t i = 0; i < count; ++i) {
            const Vec2 a = s.corners[i];
            const Vec2 edge = s.corners[(i + 1) % count] - a;
            const float t = std::clamp(dot(p - a, edge) / edge.lengthSquared(), 0.0f, 1.0f);
            const Vec2 q = a + edge * t;
            const float d2 = (p - q).lengthSquared();
            if (d2 < bestSquared) {
                bestSquared = d2;
                face = i;
                at = t;
                nearest = q;
            }
        }
    const float distance = farthest > 0.0f ? std::sqrt(bestSquared) : 0.0f;
    if (distance > kOnCore) {
        f.distance = distance;
        f.point = nearest;
        if (at > 0.0f && at < 1.0f) {
            // On a face its own normal is exact, where p - nearest carries the rounding.
            f.normal = s.normals[face];
            if (dot(f.normal, p - nearest) < 0.0f) f.normal = -f.normal;  // an edge's other side
        } else {
            f.normal = (p - nearest) / distance;
        }
        return f;
    }
    if (count == 2) {
        f.normal = dot(s.normals[0], dirHint) < 0.0f ? s.normals[1] : s.normals[0];
        f.point = p;
        return f;
    }
    f.normal = s.normals[deepest];
    f.distance = farthest;
    f.point = p - f.normal * farthest;
    return f;
}

// What sweeping a circle against a solid found: a clear path, a start already touching or
// overlapping it (with the nearest feature at the start), or the first touch on the way
// (distance travelled, the point on the surface and the surface normal there).
struct Sweep {
    enum class Kind { Clear, StartsTouching, Hits };
    Kind kind = Kind::Clear;
    float distance = 0.0f;
    Feature feature;
};

// First touch of a circle whose centre leaves `from` along the unit `dir`, against the circle of
// radius `reach` round `centre` that the centre must not enter, when it starts outside it. Exact:
// a quadratic in the distance, written so that neither a far start nor a near miss loses precision.
std::optional<float> impactRound(Vec2 centre, float reach, Vec2 from, Vec2 dir) {
    const Vec2 f = from - centre;
    const float along = dot(f, dir);
    if (along >= 0.0f) return std::nullopt;  // moving away or passing sideways
    const float off = cross(f, dir);
    const float disc = reach * reach - off * off;
    if (disc < 0.0f) return std::nullopt;
    return std::max(0.0f, (f.lengthSquared() - reach * reach) / (std::sqrt(disc) - along));
}

Sweep sweepCircle(const Solid& s, Vec2 from, float r, Vec2 dir, float length) {
    Sweep out;
    const float reach = s.radius + r;
    if ((from - s.centre).lengthSquared() < reach * reach) {
        out.feature = nearestFeature(s, from, dir);
        if (out.feature.distance < r) {
            out.kind = Sweep::Kind::StartsTouching;
            return out;
        }
    }
    if (!(length > 0.0f)) return out;
    const std::optional<float> t = impactRound(s.centre, reach, from, dir);
    if (!t || !(*t <= length)) return out;
    out.kind = Sweep::Kind::Hits;
    out.distance = *t;
    out.feature.normal = (from + dir * *t - s.centre).normalized();
    out.feature.point = s.centre + out.feature.normal * s.radius;
    out.feature.distance = r;
    return out;
}

// The centre touches the outline grown by r either on a face moved out by r or on the circle of
// radius r round a corner. The grown outline is convex, so a grown face crossed inwards is the
// first touch; failing that, the nearest corner circle is.
Sweep sweepOutline(const Solid& s, Vec2 from, float r, Vec2 dir, float length) {
    Sweep out;
    const auto count = static_cast<std::size_t>(s.count);
    std::array<float, b2_maxPolygonVertices> sep{}, closing{};
    float farthest = -std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < count; ++i) {
        sep[i] = dot(s.normals[i], from - s.corners[i]);
        closing[i] = -dot(s.normals[i], dir);
        // The whole path stays beyond this face's grown line: nothing to touch. Most candidates
        // end here.
        if (sep[i] - std::max(closing[i], 0.0f) * length > r) return out;
        farthest = std::max(farthest, sep[i]);
    }
    if (farthest < r) {
        // Near enough to touch already, unless the nearest point is a corner further off.
        out.feature = nearestFeature(s, from, dir);
        if (out.feature.distance < r) {
            out.kind = Sweep::Kind::StartsTouching;
            return out;
        }
    }
    if (!(length > 0.0f)) return out;
    for (std::size_t i = 0; i < count; ++i) {
        if (closing[i] <= 0.0f || sep[i] < r) continue;  // moving off it, or already past its grown line
        const float t = (sep[i] - r) / closing[i];
        const Vec2 centre = from + dir * t;
        const Vec2 a = s.corners[i];
        const Vec2 edge = s.corners[(i + 1) % count] - a;
        const float u = dot(centre - a, edge);
        if (u < 0.0f || u > edge.lengthSquared()) continue;
        if (!(t <= length)) return out;
        out.kind = Sweep::Kind::Hits;
        out.distance = t;
        out.feature = {centre - s.normals[i] * dot(s.normals[i], centre - a), s.normals[i], r};
        return out;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<float> t = impactRound(s.corners[i], r, from, dir);
        if (!t || !(*t <= length) || (out.kind == Sweep::Kind::Hits && *t >= out.distance)) continue;
        out.kind = Sweep::Kind::Hits;
        out.distance = *t;
        out.feature = {s.corners[i], (from + dir * *t - s.corners[i]).normalized(), r};
    }
    return out;
}

// Static bodies in a uniform grid of cells about the size of a typical body, each listed in every
// cell its box covers; the few bodies that would cover very many cells (a floor far wider than
// the board) sit in a short list every query checks. A query returns the slots whose boxes
// overlap it in ascending order, so ties between equally near surfaces break the same way
// whatever order the bodies were made or moved in.
class StaticGrid {
  public:
    void clear() {
        m_items.clear();
        m_wide.clear();
        m_columns = m_rows = 0;
    }

    void add(std::uint32_t slot, const b2AABB& box) { m_items.push_back({box, slot, 0, 0}); }

    // Lays out the bodies added since clear().
    void build() {
        m_wide.clear();
        m_columns = m_rows = 0;
        if (m_items.empty()) return;
        m_sizes.clear();
        for (const Item& it : m_items) m_sizes.push_back(std::max(width(it.box), height(it.box)));
        const auto middle = m_sizes.begin() + static_cast<std::ptrdiff_t>(m_sizes.size() / 2);
        std::nth_element(m_sizes.begin(), middle, m_sizes.end());
        m_cell = std::max(*middle, kMinCell);

        b2AABB bounds;
        bool any = false;
        m_inGrid.clear();
        for (std::uint32_t i = 0; i < m_items.size(); ++i) {
            const b2AABB& box = m_items[i].box;
            const float cells = (width(box) / m_cell + 1.0f) * (height(box) / m_cell + 1.0f);
            if (!(cells <= kWideCells)) {
                m_wide.push_back(i);
                continue;
            }
            m_inGrid.push_back(i);
            if (!any) bounds = box;
            bounds.Combine(box);
            any = true;
        }
        if (!any) return;
        m_origin = fromB2(bounds.lowerBound);
        m_cell = std::max({m_cell, width(bounds) / (kMaxSide - 1.0f), height(bounds) / (kMaxSide - 1.0f)});
        m_inverse = 1.0f / m_cell;
        m_columns = static_cast<int>(width(bounds) * m_inverse) + 1;
        m_rows = static_cast<int>(height(bounds) * m_inverse) + 1;

        m_start.assign(static_cast<std::size_t>(m_columns * m_rows) + 1, 0);
        for (std::uint32_t i : m_inGrid) {
            Item& it = m_items[i];
            const Range r = cellsOf(it.box);
            it.column = r.c0;
            it.row = r.r0;
            forCells(r, [&](std::size_t c) { ++m_start[c + 1]; });
        }
        for (std::size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
        m_entries.resize(m_start.back());
        m_fill.assign(m_start.begin(), m_start.end() - 1);
        for (std::uint32_t i : m_inGrid)
            forCells(cellsOf(m_items[i].box), [&](std::size_t c) { m_entries[m_fill[c]++] = i; });
    }

    void query(const b2AABB& box, std::vector<std::uint32_t>& out) const {
        out.clear();
        for (std::uint32_t i : m_wide)
            if (b2TestOverlap(box, m_items[i].box)) out.push_back(m_items[i].slot);
        if (m_columns > 0) {
            const Range q = cellsOf(box);
            if (q.empty()) {
                sortAscending(out);
                return;
            }
            for (int row = q.r0; row <= q.r1; ++row)
                for (int col = q.c0; col <= q.c1; ++col) {
                    const auto c = static_cast<std::size_t>(row * m_columns + col);
                    for (std::uint32_t e = m_start[c]; e < m_start[c + 1]; ++e) {
                        const Item& it = m_items[m_entries[e]];
                        // A body in several of these cells is taken in the first one only.
                        if (std::max(it.column, q.c0) != col || std::max(it.row, q.r0) != row) continue;
                        if (b2TestOverlap(box, it.box)) out.push_back(it.slot);
                    }
                }
        }
        sortAscending(out);
    }

  private:
    static constexpr float kMinCell = 0.05f;
    static constexpr float kWideCells = 1024.0f;
    static constexpr float kMaxSide = 256.0f;  // cells per side at most; a larger world gets larger cells

    struct Item {
        b2AABB box;
        std::uint32_t slot;
        int column;  // first cell the box covers
        int row;
    };

    struct Range {
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        [[nodiscard]] bool empty() const { return c1 < c0 || r1 < r0; }
    };

    static float width(const b2AABB& b) { return b.upperBound.x - b.lowerBound.x; }
    static float height(const b2AABB& b) { return b.upperBound.y - b.lowerBound.y; }

    // Cells the box covers, clamped to the grid; empty when it misses the grid. Clamped while still
    // floats, so that a far-off box cannot overflow the conversion.
    [[nodiscard]] Range cellsOf(const b2AABB& box) const {
        const float x0 = (box.lowerBound.x - m_origin.x) * m_inverse, x1 = (box.upperBound.x - m_origin.x) * m_inverse;
        const float y0 = (box.lowerBound.y - m_origin.y) * m_inverse, y1 = (box.upperBound.y - m_origin.y) * m_inverse;
        const float columns = static_cast<float>(m_columns), rows = static_cast<float>(m_rows);
        if (!(x1 >= 0.0f && y1 >= 0.0f && x0 < columns && y0 < rows)) return {};
        auto cell = [](float v, float count) { return static_cast<int>(std::clamp(v, 0.0f, count - 1.0f)); };
        return {cell(x0, columns), cell(x1, columns), cell(y0, rows), cell(y1, rows)};
    }

    template <class F>
    void forCells(const Range& r, F&& f) const {
        for (int row = r.r0; row <= r.r1; ++row)
            for (int col = r.c0; col <= r.c1; ++col) f(static_cast<std::size_t>(row * m_columns + col));
    }

    // A ball's step finds a handful of slots, where insertion sort beats the general one; a long
    // cast may find the whole board.
    static void sortAscending(std::vector<std::uint32_t>& v) {
        if (v.size() > 16) {
            std::sort(v.begin(), v.end());
            return;
        }
        for (std::size_t i = 1; i < v.size(); ++i)
            for (std::size_t j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
    }

    std::vector<Item> m_items;
    std::vector<std::uint32_t> m_wide;    // into m_items
    std::vector<std::uint32_t> m_inGrid;  // into m_items
    std::vector<std::uint32_t> m_start;   // per cell, into m_entries; one more at the end
    std::vector<std::uint32_t> m_entries;
    std::vector<std::uint32_t> m_fill;
    std::vector<float> m_sizes;
    Vec2 m_origin{};
    float m_cell = 1.0f;
    float m_inverse = 1.0f;
    int m_columns = 0;
    int m_rows = 0;
};

}  // namespace

// ---------------------------------------------------------------- shape helpers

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

Shape Shape::triangleIsosceles(float size) {
    const float h = 0.5f * size;
    return polygon({{-h, -h}, {h, -h}, {0.0f, h}});
}

// ---------------------------------------------------------------- world

struct PhysicsWorld::Impl {
    struct StaticRec {
        std::uint32_t generation = 0;
        bool alive = false;
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        Shape shape;
        Vec2 scale{1.0f, 1.0f};
        float coreRadius = 0.0f;
        Solid solid;  // the fixture in world space, kept in step with the body
        int layer = 0;
        bool trigger = false;
        bool enabled = true;
        void* user = nullptr;
        std::vector<std::uint32_t> overlaps;  // slots of static bodies overlapping this one
    };

    struct BallRec {
        std::uint32_t generation = 0;
        bool alive = false;
        Vec2 position{};
        Vec2 velocity{};
        Vec2 force{};
        float radius = 0.1f;
        float mass = 1.0f;
        float gravityScale = 1.0f;
        float bounciness = 1.0f;
        int layer = 0;
        bool kinematic = false;
        bool collider = true;
        void* user = nullptr;
        std::vector<StaticId> contacts;  // solids touched during the previous step
        std::vector<StaticId> overlaps;  // triggers overlapped at the end of the previous step
    };

    // What a sweep found against one fixture.
    struct Contact {
        float fraction = 1.0f;
        Vec2 point{};
        Vec2 normal{};
        bool approaching = false;
        bool deep = false;  // the centre started inside the shape
    };

    struct TriggerTouch {
        StaticId id;
        std::uint32_t slot = 0;
    };

    class Collector final : public b2QueryCallback {
      public:
        explicit Collector(std::vector<std::uint32_t>& out) : m_out(out) {}
        bool ReportFixture(b2Fixture* fixture) override {
            m_out.push_back(static_cast<std::uint32_t>(fixture->GetUserData().pointer));
            return true;
        }

      private:
        std::vector<std::uint32_t>& m_out;
    };

    b2World world{b2Vec2(0.0f, 0.0f)};  // holds static bodies only; never stepped
    Vec2 gravity{0.0f, -9.81f};
    std::array<std::uint16_t, kLayerCount> collideMask{};
    std::vector<StaticRec> statics;  // slot i has id index i + 1
    std::vector<std::uint32_t> freeStatics;
    std::vector<BallRec> balls;
    std::vector<std::uint32_t> freeBalls;
    std::size_t liveStatics = 0;
    std::size_t liveBalls = 0;
    std::vector<PhysicsEvent> events;
    std::vector<PhysicsEvent> pending;  // queued between steps by static changes

    // Balls and casts find their candidates here rather than in Box2D's tree; rebuilt at the
    // first query after a static body moved, changed shape or was switched on or off.
    mutable StaticGrid grid;
    mutable bool gridDirty = true;

    // Scratch, reused so a step does not allocate.
    mutable std::vector<std::uint32_t> candidates;
    std::vector<std::uint32_t> triggerCandidates;
    std::vector<StaticId> touchedSolids;
    std::vector<TriggerTouch> touchedTriggers;
    std::vector<StaticId> endOverlaps;
    std::vector<std::uint32_t> staticScratch;

    Impl() { collideMask.fill(0xFFFF); }

    // ---- ids

    StaticRec* findStatic(StaticId id) {
        if (id.index == 0 || id.index > statics.size()) return nullptr;
        StaticRec& rec = statics[id.index - 1];
        return rec.alive && rec.generation == id.generation ? &rec : nullptr;
    }
    const StaticRec* findStatic(StaticId id) const { return const_cast<Impl*>(this)->findStatic(id); }
    StaticId staticIdOf(std::uint32_t slot) const { return {slot + 1, statics[slot].generation}; }

    BallRec* findBall(BallId id) {
        if (id.index == 0 || id.index > balls.size()) return nullptr;
        BallRec& rec = balls[id.index - 1];
        return rec.alive && rec.generation == id.generation ? &rec : nullptr;
    }
    const BallRec* findBall(BallId id) const { return const_cast<Impl*>(this)->findBall(id); }

    static int checkedLayer(int layer) {
        if (layer >= 0 && layer < kLayerCount) return layer;
        log::warn("physics: layer {} is outside 0..{}, clamped", layer, kLayerCount - 1);
        return std::clamp(layer, 0, kLayerCount - 1);
    }

    bool collides(int a, int b) const { return (collideMask[static_cast<std::size_t>(a)] >> b) & 1u; }

    void query(const b2AABB& box) const {
        candidates.clear();
        Collector collector(candidates);
        world.QueryAABB(&collector, box);
    }

    // Enabled static bodies whose boxes overlap `box`, in slot order.
    void gridQuery(const b2AABB& box) const {
        if (gridDirty) {
            grid.clear();
            for (std::uint32_t s = 0; s < statics.size(); ++s)
                if (statics[s].alive && statics[s].enabled) grid.add(s, statics[s].solid.box);
            grid.build();
            gridDirty = false;
        }
        grid.query(box, candidates);
    }

    // After the body moved or its fixture was rebuilt.
    void refreshSolid(StaticRec& rec) {
        rec.solid = solidOf(*rec.fixture->GetShape(), rec.body->GetTransform());
        gridDirty = true;
    }

    // ---- geometry

    // Box2D's answer to nearestFeature(), for shapes without a world-space solid.
    static Feature closestFeature(const StaticRec& rec, Vec2 p, Vec2 dirHint) {
        const b2Transform& xf = rec.body->GetTransform();
        b2DistanceInput in;
        in.proxyA.Set(rec.fixture->GetShape(), 0);
        const b2Vec2 centre = toB2(p);
        in.proxyB.Set(&centre, 1, 0.0f);
        in.transformA = xf;
        in.transformB.SetIdentity();
        in.useRadii = false;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        Feature f;
        const b2Shape* shape = rec.fixture->GetShape();
        if (out.distance > 1e-5f) {
            f.normal = ((p - fromB2(out.pointA)) / out.distance).normalized();
            // Nearest to a face: its own normal is exact, while the closest point carries the
            // rounding of interpolating along the face (1e-5 on a long wall).
            if (cache.count == 2 && shape->GetType() == b2Shape::e_polygon) {
                const auto* poly = static_cast<const b2PolygonShape*>(shape);
                const int32 i = cache.indexA[0], j = cache.indexA[1];
                const int32 face = (i + 1) % poly->m_count == j ? i : (j + 1) % poly->m_count == i ? j : -1;
                if (face >= 0) f.normal = fromB2(b2Mul(xf.q, poly->m_normals[face]));
            } else if (cache.count == 2 && shape->GetType() == b2Shape::e_edge) {
                const auto* edge = static_cast<const b2EdgeShape*>(shape);
                const Vec2 along = fromB2(b2Mul(xf.q, edge->m_vertex2 - edge->m_vertex1)).normalized();
                const Vec2 n{along.y, -along.x};
                f.normal = dot(n, f.normal) >= 0.0f ? n : -n;
            }
            f.distance = out.distance - rec.coreRadius;
            f.point = fromB2(out.pointA) + f.normal * rec.coreRadius;
            return f;
        }
        // The centre is on or inside the core.
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            const b2Vec2 local = b2MulT(xf, centre);
            int32 best = 0;
            float bestSep = -std::numeric_limits<float>::max();
            for (int32 i = 0; i < poly->m_count; ++i) {
                const float sep = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
                if (sep > bestSep) {
                    bestSep = sep;
                    best = i;
                }
            }
            f.normal = fromB2(b2Mul(xf.q, poly->m_normals[best]));
            f.distance = bestSep;
            f.point = p - f.normal * bestSep;
        } else if (shape->GetType() == b2Shape::e_edge) {
            // An edge has no inside: take the side the circle is heading to, so it passes.
            const auto* edge = static_cast<const b2EdgeShape*>(shape);
            const Vec2 along = fromB2(b2Mul(xf.q, edge->m_vertex2 - edge->m_vertex1)).normalized();
            Vec2 n{along.y, -along.x};
            if (dot(n, dirHint) < 0.0f) n = -n;
            f.normal = n;
            f.point = p;
        } else {
            // At the very centre of a circle: any direction is as good; take the reverse of travel.
            f.normal = dirHint.lengthSquared() > 0.0f ? -dirHint : Vec2{0.0f, 1.0f};
            f.distance = -rec.coreRadius;
            f.point = p + f.normal * rec.coreRadius;
        }
        return f;
    }

    static bool boxesOverlap(const b2AABB& a, const b2AABB& b) { return b2TestOverlap(a, b); }

    static Contact contactAt(float fraction, const Feature& f, Vec2 dir) {
        Contact c;
        c.fraction = fraction;
        c.point = f.point;
        c.normal = f.normal;
        c.deep = f.distance < -kDeepOverlap;
        c.approaching = !c.deep && dot(f.normal, dir) < kApproachDot;
        return c;
    }

    // Sweeps a circle from `from` along the unit `dir` for `length` against one fixture. Empty when
    // the path stays clear. A start touching or overlapping the shape is a contact right there,
    // and the nearest feature decides whether the circle moves into it or leaves it.
    static std::optional<Contact> sweep(const StaticRec& rec, Vec2 from, float radius, Vec2 dir, float length) {
        const Solid& solid = rec.solid;
        if (solid.kind == Solid::Kind::Other) return castSweep(rec, from, radius, dir * length, dir);
        const Sweep found = solid.kind == Solid::Kind::Circle ? sweepCircle(solid, from, radius, dir, length)
                                                              : sweepOutline(solid, from, radius, dir, length);
        switch (found.kind) {
            case Sweep::Kind::Clear:
                return std::nullopt;
            case Sweep::Kind::StartsTouching:
                return contactAt(0.0f, found.feature, dir);
            case Sweep::Kind::Hits:
                break;
        }
        return contactAt(length > 0.0f ? std::min(found.distance / length, 1.0f) : 0.0f, found.feature, dir);
    }

    // Box2D's cast, for any shape kind without a solid of its own (none is built today).
    static std::optional<Contact> castSweep(const StaticRec& rec, Vec2 from, float radius, Vec2 move, Vec2 dir) {
        b2ShapeCastInput in;
        in.proxyA.Set(rec.fixture->GetShape(), 0);
        const b2Vec2 origin(0.0f, 0.0f);
        // Box2D keeps the circle-circle target distance one skin short; a larger proxy cancels it.
        in.proxyB.Set(&origin, 1, radius + (rec.coreRadius > 0.0f ? b2_polygonRadius : 0.0f));
        in.transformA = rec.body->GetTransform();
        in.transformB.Set(toB2(from), 0.0f);
        in.translationB = toB2(move);
        b2ShapeCastOutput out;
        if (b2ShapeCast(&out, &in)) {
            const float fraction = std::clamp(out.lambda, 0.0f, 1.0f);
            return contactAt(fraction, closestFeature(rec, from + move * fraction, dir), dir);
        }
        // No hit: either the path is clear or the centre starts inside the core, where the
        // cast gives up; tell them apart.
        const b2AABB start = segmentBox(from, from, radius + kQueryMargin);
        if (!boxesOverlap(start, rec.fixture->GetAABB(0))) return std::nullopt;
        const Feature f = closestFeature(rec, from, dir);
        if (f.distance >= radius) return std::nullopt;
        return contactAt(0.0f, f, dir);
    }

    // Does a circle moving along a -> b overlap the shape anywhere on the way?
    static bool pathOverlaps(const StaticRec& rec, Vec2 a, Vec2 b, float radius, Vec2* point, Vec2* normal) {
        // Most candidates are plainly apart, and a path plainly inside needs Box2D only for the
        // point; it settles the rest.
        if (pathGapBound(rec.solid, a, b) >= radius + kCullMargin) return false;
        if (point == nullptr && rec.solid.kind != Solid::Kind::Other &&
            std::min(gapTo(rec.solid, a, radius), gapTo(rec.solid, b, radius)) < radius - kCullMargin)
            return true;
        b2DistanceInput in;
        in.proxyA.Set(rec.fixture->GetShape(), 0);
        const std::array<b2Vec2, 2> path{toB2(a), toB2(b)};
        const bool moving = (b - a).lengthSquared() > 1e-12f;
        in.proxyB.Set(path.data(), moving ? 2 : 1, 0.0f);
        in.transformA = rec.body->GetTransform();
        in.transformB.SetIdentity();
        in.useRadii = false;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        if (out.distance - rec.coreRadius >= radius) return false;
        if (point != nullptr && normal != nullptr) {
            const Vec2 gap = fromB2(out.pointB) - fromB2(out.pointA);
            const float len = gap.length();
            *normal = len > 1e-5f ? gap / len : (a - b).normalized();
            *point = fromB2(out.pointA) + *normal * rec.coreRadius;
        }
        return true;
    }

    // ---- static bodies

    void queueStatic(PhysicsEventKind kind, std::uint32_t slotA, std::uint32_t slotB) {
        PhysicsEvent e;
        e.kind = kind;
        e.a = statics[slotA].user;
        e.b = statics[slotB].user;
        e.staticA = staticIdOf(slotA);
        e.staticB = staticIdOf(slotB);
        pending.push_back(e);
    }

    // Re-tests the static trigger overlaps of one body after it changed.
    void refreshStaticOverlaps(std::uint32_t slot) {
        StaticRec& rec = statics[slot];
        std::vector<std::uint32_t>& now = staticScratch;
        now.clear();
        if (rec.enabled) {
            query(rec.fixture->GetAABB(0));
            for (std::uint32_t other : candidates) {
                if (other == slot) continue;
                const StaticRec& o = statics[other];
                if (!o.enabled || (!rec.trigger && !o.trigger) || !collides(rec.layer, o.layer)) continue;
                if (b2TestOverlap(rec.fixture->GetShape(), 0, o.fixture->GetShape(), 0, rec.body->GetTransform(),
                                  o.body->GetTransform()))
                    now.push_back(other);
            }
        }
        for (std::uint32_t other : now) {
            if (std::find(rec.overlaps.begin(), rec.overlaps.end(), other) != rec.overlaps.end()) continue;
            queueStatic(PhysicsEventKind::TriggerBegin, slot, other);
            statics[other].overlaps.push_back(slot);
        }
        for (std::uint32_t other : rec.overlaps) {
            if (std::find(now.begin(), now.end(), other) != now.end()) continue;
            queueStatic(PhysicsEventKind::TriggerEnd, slot, other);
            auto& back = statics[other].overlaps;
            back.erase(std::remove(back.begin(), back.end(), slot), back.end());
        }
        rec.overlaps.assign(now.begin(), now.end());
    }

    // Puts the fixture for the record's current shape and scale on its body.
    bool attachFixture(StaticRec& rec, std::uint32_t slot, const Shape& shape, Vec2 scale) {
        BuiltShape built;
        const std::string why = buildShape(shape, scale, built);
        if (!why.empty()) {
            log::warn("physics: static shape rejected: {}", why);
            return false;
        }
        if (rec.fixture != nullptr) rec.body->DestroyFixture(rec.fixture);
        b2FixtureDef def;
        def.shape = built.used;
        def.isSensor = rec.trigger;
        def.userData.pointer = slot;
        rec.fixture = rec.body->CreateFixture(&def);
        rec.shape = shape;
        rec.scale = scale;
        rec.coreRadius = built.coreRadius;
        refreshSolid(rec);
        return true;
    }

    StaticId createStatic(const Shape& shape, Vec2 position, float angleDegrees, Vec2 scale, int layer, bool trigger,
                          void* user) {
        if (!finite(position) || !std::isfinite(angleDegrees)) {
            log::warn("physics: static body needs a finite position and angle");
            return {};
        }
        BuiltShape probe;
        if (const std::string why = buildShape(shape, scale, probe); !why.empty()) {
            log::warn("physics: static shape rejected: {}", why);
            return {};
        }
        std::uint32_t slot = 0;
        if (!freeStatics.empty()) {
            slot = freeStatics.back();
            freeStatics.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(statics.size());
            statics.emplace_back();
        }
        StaticRec& rec = statics[slot];
        rec.alive = true;
        rec.generation += 1;
        rec.layer = checkedLayer(layer);
        rec.trigger = trigger;
        rec.enabled = true;
        rec.user = user;
        rec.overlaps.clear();
        rec.fixture = nullptr;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(position);
        def.angle = toRadians(angleDegrees);
        rec.body = world.CreateBody(&def);
        attachFixture(rec, slot, shape, scale);
        ++liveStatics;
        refreshStaticOverlaps(slot);
        return staticIdOf(slot);
    }

    void destroyStatic(StaticId id) {
        StaticRec* rec = findStatic(id);
        if (rec == nullptr) return;
        const std::uint32_t slot = id.index - 1;
        for (std::uint32_t other : rec->overlaps) {
            auto& back = statics[other].overlaps;
            back.erase(std::remove(back.begin(), back.end(), slot), back.end());
        }
        rec->overlaps.clear();
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const PhysicsEvent& e) { return e.staticA == id || e.staticB == id; }),
                      pending.end());
        world.DestroyBody(rec->body);
        rec->body = nullptr;
        rec->fixture = nullptr;
        rec->alive = false;
        rec->user = nullptr;
        freeStatics.push_back(slot);
        --liveStatics;
        gridDirty = true;
        // Balls still naming it see a stale id and drop it silently at their next step.
    }

    // ---- balls

    void emitBall(PhysicsEventKind kind, std::uint32_t ballSlot, const StaticRec& rec, StaticId sid, Vec2 point,
                  Vec2 normal) {
        PhysicsEvent e;
        e.kind = kind;
        e.a = balls[ballSlot].user;
        e.b = rec.user;
        e.point = point;
        e.normal = normal;
        e.ball = {ballSlot + 1, balls[ballSlot].generation};
        e.staticB = sid;
        events.push_back(e);
    }

    static bool contains(const std::vector<StaticId>& ids, StaticId id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    // Moves a ball with its collider on through one step: sweeps, bounces, records the solids it
    // touches and the triggers its path crosses. Returns where it ends.
    Vec2 sweepBall(std::uint32_t slot, float dt) {
        BallRec& ball = balls[slot];
        Vec2 pos = ball.position;
        float remaining = dt;
        for (int hits = 0;;) {
            const Vec2 move = ball.velocity * remaining;
            const float len = move.length();
            const bool moving = len > 1e-9f;
            const Vec2 dir = moving ? move / len : Vec2{};
            const b2AABB box = segmentBox(pos, pos + move, ball.radius + kQueryMargin);
            gridQuery(box);
            triggerCandidates.clear();
            std::optional<Contact> best;
            std::uint32_t bestSlot = 0;
            for (std::uint32_t s : candidates) {
                const StaticRec& rec = statics[s];
                if (!rec.enabled || !collides(rec.layer, ball.layer)) continue;
                if (rec.trigger) {
                    triggerCandidates.push_back(s);
                    continue;
                }
                if (ball.kinematic || !moving) continue;
                const std::optional<Contact> c = sweep(rec, pos, ball.radius, dir, len);
                if (!c || c->deep) continue;  // a ball stuck inside a shape is let out
                if (!c->approaching) {
                    // Resting against or leaving it: still in contact, but no bounce.
                    if (c->fraction <= 0.0f && !contains(touchedSolids, staticIdOf(s)))
                        touchedSolids.push_back(staticIdOf(s));
                    continue;
                }
                if (!best || c->fraction < best->fraction) {
                    best = c;
                    bestSlot = s;
                }
            }
            const Vec2 segmentEnd = best ? pos + move * best->fraction : pos + move;
            for (std::uint32_t s : triggerCandidates) {
                const StaticId sid = staticIdOf(s);
                if (std::any_of(touchedTriggers.begin(), touchedTriggers.end(),
                                [&](const TriggerTouch& t) { return t.id == sid; }))
                    continue;
                // Already inside from the last step: no begin, so no point is needed.
                const bool inside = contains(ball.overlaps, sid);
                Vec2 point, normal;
                if (!pathOverlaps(statics[s], pos, segmentEnd, ball.radius, inside ? nullptr : &point,
                                  inside ? nullptr : &normal))
                    continue;
                touchedTriggers.push_back({sid, s});
                if (!inside) emitBall(PhysicsEventKind::TriggerBegin, slot, statics[s], sid, point, normal);
            }
            if (!best) {
                pos = segmentEnd;
                break;
            }
            pos += dir * std::max(0.0f, best->fraction * len - kSkin);
            const StaticId sid = staticIdOf(bestSlot);
            if (!contains(touchedSolids, sid)) {
                touchedSolids.push_back(sid);
                if (!contains(ball.contacts, sid))
                    emitBall(PhysicsEventKind::CollisionBegin, slot, statics[bestSlot], sid, best->point, best->normal);
            }
            const Vec2 n = best->normal.normalized();
            ball.velocity -= n * ((1.0f + ball.bounciness) * dot(ball.velocity, n));
            remaining *= 1.0f - best->fraction;
            // Out of bounces: wait here for the next step rather than risk passing through.
            if (++hits >= kMaxHitsPerStep || remaining <= 0.0f) break;
        }
        return pos;
    }

    void stepBall(std::uint32_t slot, float dt) {
        BallRec& ball = balls[slot];
        if (!ball.kinematic) ball.velocity += (gravity * ball.gravityScale + ball.force / ball.mass) * dt;
        ball.force = {};
        touchedSolids.clear();
        touchedTriggers.clear();
        endOverlaps.clear();

        ball.position = ball.collider ? sweepBall(slot, dt) : ball.position + ball.velocity * dt;
        const Vec2 pos = ball.position;

        for (const TriggerTouch& t : touchedTriggers)
            if (pathOverlaps(statics[t.slot], pos, pos, ball.radius, nullptr, nullptr)) endOverlaps.push_back(t.id);
        for (StaticId sid : ball.overlaps) {
            const StaticRec* rec = findStatic(sid);
            if (rec != nullptr && !contains(endOverlaps, sid))
                emitBall(PhysicsEventKind::TriggerEnd, slot, *rec, sid, {}, {});
        }
        for (const TriggerTouch& t : touchedTriggers)
            if (!contains(ball.overlaps, t.id) && !contains(endOverlaps, t.id))
                emitBall(PhysicsEventKind::TriggerEnd, slot, statics[t.slot], t.id, {}, {});
        for (StaticId sid : ball.contacts) {
            const StaticRec* rec = findStatic(sid);
            if (rec != nullptr && !contains(touchedSolids, sid))
                emitBall(PhysicsEventKind::CollisionEnd, slot, *rec, sid, {}, {});
        }
        ball.overlaps.assign(endOverlaps.begin(), endOverlaps.end());
        ball.contacts.assign(touchedSolids.begin(), touchedSolids.end());
    }

    void step(float dt) {
        events.clear();
        events.swap(pending);
        if (!std::isfinite(dt) || dt < 0.0f) {
            log::warn("physics: step of {} seconds ignored", dt);
            dt = 0.0f;
        }
        for (std::uint32_t slot = 0; slot < balls.size(); ++slot)
            if (balls[slot].alive) stepBall(slot, dt);
    }

    std::optional<CastHit> circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                      std::uint16_t ignoreLayerMask, bool hitTriggers) const {
        const Vec2 dir = direction.normalized();
        if (!finite(origin) || !std::isfinite(radius) || !std::isfinite(maxDistance) || !finite(dir) ||
            dir.lengthSquared() == 0.0f)
            return std::nullopt;
        const float r = std::max(radius, kMinRadius);
        const float reach = std::clamp(maxDistance, 0.0f, 1e6f);
        const Vec2 move = dir * reach;
        const b2AABB box = segmentBox(origin, origin + move, r + kQueryMargin);
        gridQuery(box);
        std::optional<CastHit> best;
        for (std::uint32_t s : candidates) {
            const StaticRec& rec = statics[s];
            if (!rec.enabled || ((ignoreLayerMask >> rec.layer) & 1u) || (rec.trigger && !hitTriggers)) continue;
            const std::optional<Contact> c = sweep(rec, origin, r, dir, reach);
            if (!c || !(c->approaching || c->deep)) continue;
            const float distance = c->fraction * reach;
            if (best && distance >= best->distance) continue;
            CastHit hit;
            hit.distance = distance;
            hit.centre = origin + move * c->fraction;
            hit.point = c->deep ? origin : c->point;
            hit.normal = c->deep ? -dir : c->normal;
            hit.user = rec.user;
            hit.body = staticIdOf(s);
            best = hit;
        }
        return best;
    }
};

// ---------------------------------------------------------------- public API

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 gravity) {
    if (!finite(gravity)) {
        log::warn("physics: gravity must be finite");
        return;
    }
    m_impl->gravity = gravity;
}
Vec2 PhysicsWorld::gravity() const { return m_impl->gravity; }

void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
    const int a = Impl::checkedLayer(layerA);
    const int b = Impl::checkedLayer(layerB);
    auto set = [&](int row, int bit) {
        auto& mask = m_impl->collideMask[static_cast<std::size_t>(row)];
        mask =
            collide ? static_cast<std::uint16_t>(mask | (1u << bit)) : static_cast<std::uint16_t>(mask & ~(1u << bit));
    };
    set(a, b);
    set(b, a);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return m_impl->collides(layerA, layerB);
}

StaticId PhysicsWorld::createStatic(const Shape& shape, Vec2 position, float angleDegrees, Vec2 scale, int layer,
                                    bool trigger, void* user) {
    return m_impl->createStatic(shape, position, angleDegrees, scale, layer, trigger, user);
}

void PhysicsWorld::destroyStatic(StaticId id) { m_impl->destroyStatic(id); }
bool PhysicsWorld::staticValid(StaticId id) const { return m_impl->findStatic(id) != nullptr; }

void PhysicsWorld::setStaticTransform(StaticId id, Vec2 position, float angleDegrees) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    if (!finite(position) || !std::isfinite(angleDegrees)) {
        log::warn("physics: static transform must be finite");
        return;
    }
    rec->body->SetTransform(toB2(position), toRadians(angleDegrees));
    m_impl->refreshSolid(*rec);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticScale(StaticId id, Vec2 scale) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    const Shape shape = rec->shape;
    if (m_impl->attachFixture(*rec, id.index - 1, shape, scale)) m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticEnabled(StaticId id, bool enabled) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr || rec->enabled == enabled) return;
    rec->enabled = enabled;
    rec->body->SetEnabled(enabled);
    m_impl->gridDirty = true;
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticLayer(StaticId id, int layer) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    rec->layer = Impl::checkedLayer(layer);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticTrigger(StaticId id, bool trigger) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr || rec->trigger == trigger) return;
    rec->trigger = trigger;
    rec->fixture->SetSensor(trigger);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

Vec2 PhysicsWorld::staticPosition(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? fromB2(rec->body->GetPosition()) : Vec2{};
}

float PhysicsWorld::staticAngle(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? rec->body->GetAngle() * 180.0f / kPi : 0.0f;
}

bool PhysicsWorld::staticEnabled(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr && rec->enabled;
}

int PhysicsWorld::staticLayer(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? rec->layer : 0;
}

bool PhysicsWorld::staticTrigger(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr && rec->trigger;
}

void* PhysicsWorld::staticUser(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? rec->user : nullptr;
}

BallId PhysicsWorld::createBall(Vec2 position, float radius, int layer, void* user) {
    if (!finite(position) || !std::isfinite(radius) || radius <= 0.0f) {
        log::warn("physics: ball needs a finite position and a positive radius");
        return {};
    }
    std::uint32_t slot = 0;
    if (!m_impl->freeBalls.empty()) {
        slot = m_impl->freeBalls.back();
        m_impl->freeBalls.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_impl->balls.size());
        m_impl->balls.emplace_back();
    }
    Impl::BallRec& ball = m_impl->balls[slot];
    const std::uint32_t generation = ball.generation + 1;
    ball = Impl::BallRec{};
    ball.generation = generation;
    ball.alive = true;
    ball.position = position;
    ball.radius = std::max(radius, kMinRadius);
    ball.layer = Impl::checkedLayer(layer);
    ball.user = user;
    ++m_impl->liveBalls;
    return {slot + 1, generation};
}

void PhysicsWorld::destroyBall(BallId id) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    ball->alive = false;
    ball->user = nullptr;
    m_impl->freeBalls.push_back(id.index - 1);
    --m_impl->liveBalls;
}

bool PhysicsWorld::ballValid(BallId id) const { return m_impl->findBall(id) != nullptr; }

// Getters return a neutral value for a stale id; setters ignore it.
Vec2 PhysicsWorld::ballPosition(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->position : Vec2{};
}

Vec2 PhysicsWorld::ballVelocity(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->velocity : Vec2{};
}

float PhysicsWorld::ballGravityScale(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->gravityScale : 0.0f;
}

bool PhysicsWorld::ballKinematic(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr && ball->kinematic;
}

float PhysicsWorld::ballMass(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->mass : 0.0f;
}

bool PhysicsWorld::ballColliderEnabled(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr && ball->collider;
}

float PhysicsWorld::ballBounciness(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->bounciness : 0.0f;
}

float PhysicsWorld::ballRadius(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->radius : 0.0f;
}

int PhysicsWorld::ballLayer(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->layer : 0;
}

void* PhysicsWorld::ballUser(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->user : nullptr;
}

void PhysicsWorld::setBallPosition(BallId id, Vec2 position) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!finite(position)) {
        log::warn("physics: ball position must be finite");
        return;
    }
    ball->position = position;
}

void PhysicsWorld::setBallVelocity(BallId id, Vec2 velocity) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!finite(velocity)) {
        log::warn("physics: ball velocity must be finite");
        return;
    }
    ball->velocity = velocity;
}

void PhysicsWorld::setBallGravityScale(BallId id, float scale) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball != nullptr && std::isfinite(scale)) ball->gravityScale = scale;
}

void PhysicsWorld::setBallKinematic(BallId id, bool kinematic) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->kinematic = kinematic;
}

void PhysicsWorld::addBallForce(BallId id, Vec2 force) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!finite(force)) {
        log::warn("physics: ball force must be finite");
        return;
    }
    ball->force += force;
}

void PhysicsWorld::setBallMass(BallId id, float mass) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!std::isfinite(mass) || mass <= 0.0f) {
        log::warn("physics: ball mass must be positive, got {}", mass);
        return;
    }
    ball->mass = mass;
}

void PhysicsWorld::setBallColliderEnabled(BallId id, bool enabled) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->collider = enabled;
}

void PhysicsWorld::setBallBounciness(BallId id, float bounciness) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball != nullptr && std::isfinite(bounciness)) ball->bounciness = std::clamp(bounciness, 0.0f, 1.0f);
}

void PhysicsWorld::setBallRadius(BallId id, float radius) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!std::isfinite(radius) || radius <= 0.0f) {
        log::warn("physics: ball radius must be positive, got {}", radius);
        return;
    }
    ball->radius = std::max(radius, kMinRadius);
}

void PhysicsWorld::setBallLayer(BallId id, int layer) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->layer = Impl::checkedLayer(layer);
}

std::size_t PhysicsWorld::staticCount() const { return m_impl->liveStatics; }
std::size_t PhysicsWorld::ballCount() const { return m_impl->liveBalls; }

void PhysicsWorld::step(float dt) { m_impl->step(dt); }
const std::vector<PhysicsEvent>& PhysicsWorld::events() const { return m_impl->events; }

void PhysicsWorld::clearEvents() {
    m_impl->events.clear();
    m_impl->pending.clear();
}

std::optional<CastHit> PhysicsWorld::circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                                std::uint16_t ignoreLayerMask, bool hitTriggers) const {
    return m_impl->circleCast(origin, radius, direction, maxDistance, ignoreLayerMask, hitTriggers);
}

}  // namespace rf
