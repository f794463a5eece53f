// Sections:
//   solids        a fixture's geometry in world space
//   geometry      gaps and the nearest feature
//   sweeps        first touch of a moving circle against a circle or an outline
#include "platform/physics/physics_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/physics/physics_geometry.h"

namespace rf::physics_internal {

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float lengthSquared = ab.lengthSquared();
    const float t = lengthSquared > 0.0f ? std::clamp(dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

// A centre this close to a shape's core counts as on it: there the nearest point gives no normal.
constexpr float kOnCore = 1e-5f;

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

// Four faces, each with a normal straight along an axis and running exactly along the other one,
// one facing each way: then a face offset is one coordinate difference, exactly.
bool uprightOutline(Solid& s) {
    if (s.count != 4) return false;
    std::array<bool, 4> seen{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 n = s.normals[i];
        const Vec2 edge = s.corners[(i + 1) % 4] - s.corners[i];
        std::size_t facing = 0;
        if (n.y == 0.0f && (n.x == 1.0f || n.x == -1.0f) && edge.x == 0.0f) {
            facing = n.x < 0.0f ? 0 : 1;
        } else if (n.x == 0.0f && (n.y == 1.0f || n.y == -1.0f) && edge.y == 0.0f) {
            facing = n.y < 0.0f ? 2 : 3;
        } else {
            return false;
        }
        if (seen[facing]) return false;
        seen[facing] = true;
        s.uprightFaces[facing] = static_cast<std::uint8_t>(i);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- solids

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
            s.upright = uprightOutline(s);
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
            break;  // chains are never built: an outline of no faces, which no sweep touches
    }
    shape.ComputeAABB(&s.box, xf, 0);
    return s;
}

// ---------------------------------------------------------------- geometry

float gapTo(const Solid& s, Vec2 p, float near) {
    if (s.kind == Solid::Kind::Circle) return (p - s.centre).length() - s.radius;
    float farthest = -std::numeric_limits<float>::max();
    if (s.upright) {
        const UprightSeparations sep = uprightSeparations(s, p);
        farthest = std::max(std::max(sep.left, sep.right), std::max(sep.bottom, sep.top));
    } else {
        for (int i = 0; i < s.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            farthest = std::max(farthest, dot(s.normals[k], p - s.corners[k]));
        }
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

float pathGapBound(const Solid& s, Vec2 a, Vec2 b) {
    if (s.kind == Solid::Kind::Circle) return segmentDistance(s.centre, a, b) - s.radius;
    if (s.upright) {
        const UprightSeparations from = uprightSeparations(s, a), to = uprightSeparations(s, b);
        return std::max(std::max(std::min(from.left, to.left), std::min(from.right, to.right)),
                        std::max(std::min(from.bottom, to.bottom), std::min(from.top, to.top)));
    }
    float bound = -std::numeric_limits<float>::max();
    for (int i = 0; i < s.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        bound = std::max(bound, std::min(dot(s.normals[k], a - s.corners[k]), dot(s.normals[k], b - s.corners[k])));
    }
    return bound;
}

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

// ---------------------------------------------------------------- sweeps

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

// The grown outline is convex, so a grown face crossed inwards is the first touch; failing that,
// the nearest corner circle is.
Sweep sweepOutline(const Solid& s, Vec2 from, float r, Vec2 dir, float length) {
    Sweep out;
    if (s.count == 0) return out;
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
        Sweep hit;
        if (!faceHit(s, i, from, r, dir, sep[i], closing[i], hit)) continue;
        return hit.distance <= length ? hit : out;
    }
    return sweepCorners(s, from, r, dir, length);
}

Sweep sweepCorners(const Solid& s, Vec2 from, float r, Vec2 dir, float length) {
    Sweep out;
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.count); ++i) {
        const std::optional<float> t = impactRound(s.corners[i], r, from, dir);
        if (!t || !(*t <= length) || (out.kind == Sweep::Kind::Hits && *t >= out.distance)) continue;
        out.kind = Sweep::Kind::Hits;
        out.distance = *t;
        out.feature = {s.corners[i], (from + dir * *t - s.corners[i]).normalized(), r};
    }
    return out;
}

}  // namespace rf::physics_internal
