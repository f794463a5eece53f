#pragma once
// Small pieces the physics files share: tolerances, conversions to and from Box2D's vectors, and
// the box a moving circle sweeps. Private to src/platform/physics.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/core/math.h"

namespace rf::physics_internal {

// A hit counts only when the circle moves into the surface; this rejects a circle that
// starts touching the surface it is leaving.
inline constexpr float kApproachDot = -1e-3f;
// Distance kept from a surface after a hit, so the next sweep does not start overlapping.
inline constexpr float kSkin = 1e-4f;
// A centre this far inside a shape is stuck in it rather than on its surface.
inline constexpr float kDeepOverlap = 1e-3f;
// Query boxes grow by this much: the cast against a circle fixture uses a radius larger by
// Box2D's polygon skin.
inline constexpr float kQueryMargin = 2.0f * b2_polygonRadius;
// Trigger candidates this much further off than the ball's radius are apart beyond any rounding.
inline constexpr float kCullMargin = 1e-4f;
// Box2D welds points closer than this; a hull must not depend on that.
inline constexpr float kWeldDistance = b2_linearSlop;
inline constexpr float kMinArea = 1e-5f;
inline constexpr float kMinExtent = 1e-3f;

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }
inline float toRadians(float degrees) { return degrees * kPi / 180.0f; }

// b2TestOverlap's answer for finite boxes (touching counts), without its branches.
inline bool overlaps(const b2AABB& a, const b2AABB& b) {
    return (b.lowerBound.x <= a.upperBound.x) & (b.lowerBound.y <= a.upperBound.y) &
           (a.lowerBound.x <= b.upperBound.x) & (a.lowerBound.y <= b.upperBound.y);
}

// A box kept as its lower corner and its negated upper corner, and a query box as its upper corner
// and its negated lower corner: the box meets the query exactly when every lane of the first is
// at most the same lane of the second (overlaps(), four comparisons in one, negation being exact).
struct alignas(16) PackedBox {
    float lanes[4];
};

inline PackedBox packBox(const b2AABB& b) {
    return {{b.lowerBound.x, b.lowerBound.y, -b.upperBound.x, -b.upperBound.y}};
}
inline PackedBox packQuery(const b2AABB& q) {
    return {{q.upperBound.x, q.upperBound.y, -q.lowerBound.x, -q.lowerBound.y}};
}
// The query that meets exactly the boxes both queries meet.
inline PackedBox bothQueries(const PackedBox& a, const PackedBox& b) {
    PackedBox out;
#if defined(__SSE__)
    _mm_store_ps(out.lanes, _mm_min_ps(_mm_load_ps(a.lanes), _mm_load_ps(b.lanes)));
#else
    for (int i = 0; i < 4; ++i) out.lanes[i] = std::min(a.lanes[i], b.lanes[i]);
#endif
    return out;
}
inline bool meets(const PackedBox& box, const PackedBox& query) {
#if defined(__SSE__)
    return _mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(box.lanes), _mm_load_ps(query.lanes))) == 0xF;
#else
    return (box.lanes[0] <= query.lanes[0]) & (box.lanes[1] <= query.lanes[1]) & (box.lanes[2] <= query.lanes[2]) &
           (box.lanes[3] <= query.lanes[3]);
#endif
}

inline b2AABB segmentBox(Vec2 a, Vec2 b, float grow) {
    b2AABB box;
    box.lowerBound.Set(std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow);
    box.upperBound.Set(std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow);
    return box;
}

}  // namespace rf::physics_internal
