#include "platform/render/sdf.h"

#include <cmath>

namespace rf::sdf {

namespace {
Vec2 vabs(Vec2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }
Vec2 vmax(Vec2 v, float m) { return {std::max(v.x, m), std::max(v.y, m)}; }
}  // namespace

float sdCircle(Vec2 p, Vec2 c, float r) { return (p - c).length() - r; }

float sdBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    const Vec2 d = vabs(p - c) - half + Vec2{r, r};
    return vmax(d, 0.0f).length() + std::min(std::max(d.x, d.y), 0.0f) - r;
}

/// A stroke from a to b with round ends, `r` being half its width.
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-12f), 0.0f, 1.0f);
    return (pa - ba * h).length() - r;
}

float sdPolyline(Vec2 p, std::initializer_list<Vec2> pts, float r) {
    float d = 1e9f;
    const Vec2* prev = nullptr;
    for (const Vec2& q : pts) {
        if (prev) d = std::min(d, sdSegment(p, *prev, q, r));
        prev = &q;
    }
    return d;
}

/// Exact distance to a simple polygon (convex or not), negative inside.
float sdPolygon(Vec2 p, const Vec2* v, std::size_t n) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * std::clamp(dot(w, e) / std::max(dot(e, e), 1e-12f), 0.0f, 1.0f);
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float sdPolygon(Vec2 p, std::initializer_list<Vec2> v) { return sdPolygon(p, v.begin(), v.size()); }
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) { return sdPolygon(p, v.data(), v.size()); }

/// A stroke along the circle (c, radius) from angle a0 counter-clockwise to a1 (degrees), round ends.
float sdArc(Vec2 p, Vec2 c, float radius, float a0, float a1, float halfWidth) {
    const Vec2 q = p - c;
    float ang = std::atan2(q.y, q.x) / kDeg;
    while (ang < a0) ang += 360.0f;
    while (ang >= a0 + 360.0f) ang -= 360.0f;
    float d;
    if (ang <= a1) {
        d = std::fabs(q.length() - radius);
    } else {
        const Vec2 e0{radius * std::cos(a0 * kDeg), radius * std::sin(a0 * kDeg)};
        const Vec2 e1{radius * std::cos(a1 * kDeg), radius * std::sin(a1 * kDeg)};
        d = std::min((q - e0).length(), (q - e1).length());
    }
    return d - halfWidth;
}

/// Close to the true distance near the outline, which is all the edge ramp needs.
float sdEllipse(Vec2 p, Vec2 c, Vec2 radii, float angleDeg) {
    const Vec2 q = rot(p - c, -angleDeg);
    const Vec2 n{q.x / radii.x, q.y / radii.y};
    const float k = n.length();
    if (k < 1e-6f) return -std::min(radii.x, radii.y);
    // First-order correction: divide by the gradient length.
    const Vec2 g{q.x / (radii.x * radii.x), q.y / (radii.y * radii.y)};
    return (k - 1.0f) * k / std::max(g.length(), 1e-6f);
}

namespace {
/// Heart with its tip at the origin, about 1.2 wide and 1.1 tall.
float sdHeartUnit(Vec2 p) {
    p.x = std::fabs(p.x);
    if (p.y + p.x > 1.0f) return sdCircle(p, {0.25f, 0.75f}, std::sqrt(2.0f) / 4.0f);
    const Vec2 a = p - Vec2{0.0f, 1.0f};
    const float m = 0.5f * std::max(p.x + p.y, 0.0f);
    const Vec2 b = p - Vec2{m, m};
    const float dd = std::min(dot(a, a), dot(b, b));
    return std::sqrt(dd) * (p.x - p.y > 0.0f ? 1.0f : -1.0f);
}
}  // namespace

float sdHeart(Vec2 p, Vec2 centre, float height) {
    const float s = height / 1.1036f;
    return sdHeartUnit((p - centre) / s + Vec2{0.0f, 0.5518f}) * s;
}

namespace {
std::vector<Vec2> starPoints(Vec2 c, float outer, float inner, int points = 5) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = (90.0f + float(i) * 180.0f / float(points)) * kDeg;
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back(c + Vec2{r * std::cos(a), r * std::sin(a)});
    }
    return v;
}
}  // namespace

/// Five-pointed star fitted inside radius `r` around c, points up, lightly rounded.
float sdStar(Vec2 p, Vec2 c, float r, float innerRatio) {
    const float round = r * 0.06f;
    const float outer = r - round;
    // A star is taller above its centre than below; shift so it sits in the middle.
    const Vec2 centre = c + Vec2{0.0f, -outer * 0.095f};
    const auto v = starPoints(centre, outer, outer * innerRatio);
    return sdPolygon(p, v) - round;
}

}  // namespace rf::sdf
