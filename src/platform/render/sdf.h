#pragma once
// The drawing primitives pictures are made of: signed distances (negative inside), straight-alpha
// colours and a brush that paints over a colour by coverage. Units are those of a sprite: the image
// spans [-1, 1] vertically with y up; `px` is the size of one pixel in those units.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/math.h"

namespace rf::sdf {

inline constexpr float kDeg = kPi / 180.0f;
/// Width of the alpha ramp along every edge, in pixels of the generated image.
inline constexpr float kEdgePx = 1.75f;

inline Vec2 rot(Vec2 v, float deg) { return rotated(v, deg); }

inline float unite(float a, float b) { return std::min(a, b); }
inline float carve(float a, float b) { return std::max(a, -b); }
inline float meet(float a, float b) { return std::max(a, b); }

float sdCircle(Vec2 p, Vec2 c, float r);
/// Box centred at c with half extents `half`, corners rounded by r (r <= half).
float sdBox(Vec2 p, Vec2 c, Vec2 half, float r = 0.0f);
/// A stroke from a to b with round ends, `r` being half its width.
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r);
float sdPolyline(Vec2 p, std::initializer_list<Vec2> pts, float r);
/// Exact distance to a simple polygon (convex or not), negative inside.
float sdPolygon(Vec2 p, const Vec2* v, std::size_t n);
float sdPolygon(Vec2 p, std::initializer_list<Vec2> v);
float sdPolygon(Vec2 p, const std::vector<Vec2>& v);
/// A stroke along the circle (c, radius) from angle a0 counter-clockwise to a1 (degrees), round ends.
float sdArc(Vec2 p, Vec2 c, float radius, float a0, float a1, float halfWidth);
/// Close to the true distance near the outline, which is all the edge ramp needs.
float sdEllipse(Vec2 p, Vec2 c, Vec2 radii, float angleDeg = 0.0f);
/// A heart `height` tall centred on `centre`, its tip down.
float sdHeart(Vec2 p, Vec2 centre, float height);
/// Five-pointed star fitted inside radius `r` around c, points up, lightly rounded.
float sdStar(Vec2 p, Vec2 c, float r, float innerRatio = 0.47f);

/// How much of a pixel of size `px` an edge at distance `d` covers, with the edge ramp.
inline float coverage(float d, float px) { return std::clamp(0.5f - d / (kEdgePx * px), 0.0f, 1.0f); }

struct Rgb {
    float r = 1.0f, g = 1.0f, b = 1.0f;
};
/// 0xRRGGBB as a colour.
inline Rgb rgb(std::uint32_t hex) {
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f};
}
inline Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

/// One pixel of a picture being made: colour and straight alpha.
struct Pixel {
    Rgb color;
    float alpha = 0.0f;
};

/// Paints over the current colour with coverage `c`.
struct Brush {
    Rgb color;
    float px;
    void fill(float d, Rgb c, float opacity = 1.0f) { color = mix(color, c, coverage(d, px) * opacity); }
};

}  // namespace rf::sdf
