// Sprite generation. Sections:
//   1. signed-distance toolkit (cell units: the image spans [-1, 1] vertically, y up)
//   2. rasteriser (coverage from distance, straight alpha)
//   3. shapes and icons (white)
//   4. ball skins (coloured)
//   5. names, ids and the catalogue
#include "platform/render/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/core/math.h"

namespace rf {

// ---------------------------------------------------------------- 1. signed distances
namespace {

constexpr float kDeg = kPi / 180.0f;
// Width of the alpha ramp along every edge, in pixels of the generated image.
constexpr float kEdgePx = 1.75f;

Vec2 vabs(Vec2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }
Vec2 vmax(Vec2 v, float m) { return {std::max(v.x, m), std::max(v.y, m)}; }
Vec2 rot(Vec2 v, float deg) { return rotated(v, deg); }

float unite(float a, float b) { return std::min(a, b); }
float carve(float a, float b) { return std::max(a, -b); }
float meet(float a, float b) { return std::max(a, b); }

float sdCircle(Vec2 p, Vec2 c, float r) { return (p - c).length() - r; }

/// Box centred at c with half extents `half`, corners rounded by r (r <= half).
float sdBox(Vec2 p, Vec2 c, Vec2 half, float r = 0.0f) {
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
float sdEllipse(Vec2 p, Vec2 c, Vec2 radii, float angleDeg = 0.0f) {
    const Vec2 q = rot(p - c, -angleDeg);
    const Vec2 n{q.x / radii.x, q.y / radii.y};
    const float k = n.length();
    if (k < 1e-6f) return -std::min(radii.x, radii.y);
    // First-order correction: divide by the gradient length.
    const Vec2 g{q.x / (radii.x * radii.x), q.y / (radii.y * radii.y)};
    return (k - 1.0f) * k / std::max(g.length(), 1e-6f);
}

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
float sdHeart(Vec2 p, Vec2 centre, float height) {
    const float s = height / 1.1036f;
    return sdHeartUnit((p - centre) / s + Vec2{0.0f, 0.5518f}) * s;
}

std::vector<Vec2> starPoints(Vec2 c, float outer, float inner, int points = 5) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = (90.0f + float(i) * 180.0f / float(points)) * kDeg;
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back(c + Vec2{r * std::cos(a), r * std::sin(a)});
    }
    return v;
}

/// Five-pointed star fitted inside radius `r` around c, points up, lightly rounded.
float sdStar(Vec2 p, Vec2 c, float r, float innerRatio = 0.47f) {
    const float round = r * 0.06f;
    const float outer = r - round;
    // A star is taller above its centre than below; shift so it sits in the middle.
    const Vec2 centre = c + Vec2{0.0f, -outer * 0.095f};
    const auto v = starPoints(centre, outer, outer * innerRatio);
    return sdPolygon(p, v) - round;
}

float coverage(float d, float px) { return std::clamp(0.5f - d / (kEdgePx * px), 0.0f, 1.0f); }

// ---------------------------------------------------------------- 2. rasteriser

struct Rgb {
    float r = 1.0f, g = 1.0f, b = 1.0f;
};
Rgb rgb(std::uint32_t hex) {
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f};
}
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Pixel {
    Rgb color;
    float alpha = 0.0f;
};

std::uint32_t pack(Pixel px) {
    const auto b = [](float c) { return std::uint32_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (b(px.color.r) << 24) | (b(px.color.g) << 16) | (b(px.color.b) << 8) | b(px.alpha);
}

/// Evaluates `shade(p, unitsPerPixel)` at every pixel centre. The image is `h` pixels tall and
/// spans [-1, 1] vertically and [-w/h, w/h] horizontally.
Image rasterise(int w, int h, const std::function<Pixel(Vec2, float)>& shade) {
    Image img;
    img.w = w;
    img.h = h;
    img.rgba.resize(std::size_t(w) * std::size_t(h));
    const float upp = 2.0f / float(h);
    const float halfW = float(w) / float(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Vec2 p{(float(x) + 0.5f) * upp - halfW, 1.0f - (float(y) + 0.5f) * upp};
            img.rgba[std::size_t(y) * std::size_t(w) + std::size_t(x)] = pack(shade(p, upp));
        }
    }
    return img;
}

// ---------------------------------------------------------------- 3. shapes and icons
// Each returns a signed distance; `px` is the size of one pixel in cell units, used to keep the
// edge ramp inside the image for shapes that fill their cell.

float shapeDistance(SpriteShape s, Vec2 p, float px) {
    const float e = 1.0f - px;  // full-cell extent, one pixel in from the border
    switch (s) {
        case SpriteShape::Circle:
            return sdCircle(p, {}, e);
        case SpriteShape::Ring:
            return std::fabs(p.length() - (e - 0.14f)) - 0.14f;
        case SpriteShape::RoundedSquare:
            return sdBox(p, {}, {e, e}, 0.3f);
        case SpriteShape::Square:
            return sdBox(p, {}, {e, e});
        case SpriteShape::Triangle:
            return sdPolygon(p, {{-e, -e}, {e, -e}, {0.0f, e}});
        case SpriteShape::RightTriangleBL:
            return sdPolygon(p, {{-e, -e}, {e, -e}, {-e, e}});
        case SpriteShape::RightTriangleBR:
            return sdPolygon(p, {{-e, -e}, {e, -e}, {e, e}});
        case SpriteShape::RightTriangleTL:
            return sdPolygon(p, {{-e, e}, {-e, -e}, {e, e}});
        case SpriteShape::RightTriangleTR:
            return sdPolygon(p, {{-e, e}, {e, -e}, {e, e}});
        case SpriteShape::Star:
            return sdStar(p, {}, e * 1.04f);
        case SpriteShape::Heart:
            return sdHeart(p, {}, 1.75f) - 0.02f;
        case SpriteShape::Diamond:
            return sdPolygon(p, {{0.0f, e}, {0.78f * e, 0.0f}, {0.0f, -e}, {-0.78f * e, 0.0f}});
        case SpriteShape::Hexagon: {
            std::vector<Vec2> v;
            for (int i = 0; i < 6; ++i) v.push_back(rot({0.0f, e}, float(i) * 60.0f));
            return sdPolygon(p, v);
        }
        case SpriteShape::Capsule:
            return sdSegment(p, {-1.0f, 0.0f}, {1.0f, 0.0f}, e);
        case SpriteShape::Glow:
            return 0.0f;  // handled by its own shader

        case SpriteShape::Pause:
            return unite(sdBox(p, {-0.3f, 0.0f}, {0.14f, 0.62f}, 0.07f), sdBox(p, {0.3f, 0.0f}, {0.14f, 0.62f}, 0.07f));
        case SpriteShape::Play:
            return sdPolygon(p, {{-0.4f, 0.62f}, {-0.4f, -0.62f}, {0.66f, 0.0f}}) - 0.08f;
        case SpriteShape::Home: {
            const float roof = sdPolygon(p, {{-0.82f, 0.02f}, {0.0f, 0.78f}, {0.82f, 0.02f}}) - 0.06f;
            const float body = sdBox(p, {0.0f, -0.38f}, {0.56f, 0.44f}, 0.06f);
            const float chimney = sdBox(p, {0.46f, 0.5f}, {0.1f, 0.22f}, 0.03f);
            const float door = sdBox(p, {0.0f, -0.55f}, {0.16f, 0.3f}, 0.05f);
            return carve(unite(unite(roof, body), chimney), door);
        }
        case SpriteShape::Replay: {
            const float r = 0.55f, a1 = 375.0f;
            const float arc = sdArc(p, {}, r, 100.0f, a1, 0.11f);
            const Vec2 end{r * std::cos(a1 * kDeg), r * std::sin(a1 * kDeg)};
            const Vec2 tangent{-std::sin(a1 * kDeg), std::cos(a1 * kDeg)};
            const Vec2 radial{std::cos(a1 * kDeg), std::sin(a1 * kDeg)};
            const float head = sdPolygon(p, {end + tangent * 0.34f, end + radial * 0.3f - tangent * 0.02f,
                                             end - radial * 0.3f - tangent * 0.02f}) -
                               0.03f;
            return unite(arc, head);
        }
        case SpriteShape::Close:
            return unite(sdSegment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f),
                         sdSegment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
        case SpriteShape::Check:
            return sdPolyline(p, {{-0.62f, 0.02f}, {-0.2f, -0.42f}, {0.64f, 0.5f}}, 0.13f);
        case SpriteShape::Plus:
            return unite(sdSegment(p, {-0.62f, 0.0f}, {0.62f, 0.0f}, 0.13f),
                         sdSegment(p, {0.0f, -0.62f}, {0.0f, 0.62f}, 0.13f));
        case SpriteShape::Minus:
            return sdSegment(p, {-0.62f, 0.0f}, {0.62f, 0.0f}, 0.13f);
        case SpriteShape::Question: {
            const Vec2 c{0.0f, 0.3f};
            const float hook = sdArc(p, c, 0.34f, -70.0f, 165.0f, 0.12f);
            const Vec2 hookEnd = c + Vec2{0.34f * std::cos(-70.0f * kDeg), 0.34f * std::sin(-70.0f * kDeg)};
            const float stem = sdPolyline(p, {hookEnd, {0.0f, -0.12f}, {0.0f, -0.22f}}, 0.12f);
            return unite(unite(hook, stem), sdCircle(p, {0.0f, -0.6f}, 0.14f));
        }
        case SpriteShape::SoundOn:
        case SpriteShape::SoundOff: {
            const float speaker =
                sdPolygon(
                    p,
                    {{-0.8f, 0.24f}, {-0.5f, 0.24f}, {-0.1f, 0.6f}, {-0.1f, -0.6f}, {-0.5f, -0.24f}, {-0.8f, -0.24f}}) -
                0.06f;
            if (s == SpriteShape::SoundOn) {
                const float w1 = sdArc(p, {-0.1f, 0.0f}, 0.38f, -45.0f, 45.0f, 0.09f);
                const float w2 = sdArc(p, {-0.1f, 0.0f}, 0.7f, -48.0f, 48.0f, 0.09f);
                return unite(speaker, unite(w1, w2));
            }
            const float x =
                unite(sdSegment(p, {0.2f, -0.3f}, {0.8f, 0.3f}, 0.1f), sdSegment(p, {0.2f, 0.3f}, {0.8f, -0.3f}, 0.1f));
            return unite(speaker, x);
        }
        case SpriteShape::MusicOn:
        case SpriteShape::MusicOff: {
            const float h1 = sdEllipse(p, {-0.38f, -0.52f}, {0.25f, 0.18f}, 20.0f);
            const float h2 = sdEllipse(p, {0.42f, -0.36f}, {0.25f, 0.18f}, 20.0f);
            const float s1 = sdBox(p, {-0.2f, 0.08f}, {0.06f, 0.6f});
            const float s2 = sdBox(p, {0.6f, 0.24f}, {0.06f, 0.6f});
            const float beam = sdPolygon(p, {{-0.26f, 0.7f}, {0.66f, 0.86f}, {0.66f, 0.6f}, {-0.26f, 0.44f}});
            float note = unite(unite(unite(h1, h2), unite(s1, s2)), beam);
            if (s == SpriteShape::MusicOn) return note;
            const float slash = sdSegment(p, {-0.78f, 0.78f}, {0.78f, -0.78f}, 0.09f);
            note = carve(note, slash - 0.09f);
            return unite(note, slash);
        }
        case SpriteShape::Lightning:
            return sdPolygon(p, {{0.22f, 0.92f},
                                 {-0.52f, -0.1f},
                                 {-0.04f, -0.1f},
                                 {-0.22f, -0.92f},
                                 {0.52f, 0.14f},
                                 {0.04f, 0.14f}}) -
                   0.03f;
        case SpriteShape::ArrowDown: {
            const float shaft = sdSegment(p, {0.0f, 0.72f}, {0.0f, -0.05f}, 0.13f);
            const float head = sdPolygon(p, {{-0.48f, 0.0f}, {0.48f, 0.0f}, {0.0f, -0.5f}}) - 0.05f;
            const float bar = sdSegment(p, {-0.62f, -0.82f}, {0.62f, -0.82f}, 0.09f);
            return unite(unite(shaft, head), bar);
        }
        case SpriteShape::ArrowLeft:
            return sdPolyline(p, {{0.25f, 0.62f}, {-0.32f, 0.0f}, {0.25f, -0.62f}}, 0.14f);
        case SpriteShape::ArrowRight:
            return sdPolyline(p, {{-0.25f, 0.62f}, {0.32f, 0.0f}, {-0.25f, -0.62f}}, 0.14f);
        case SpriteShape::Calendar: {
            const Vec2 c{0.0f, -0.08f}, half{0.78f, 0.7f};
            const float outer = sdBox(p, c, half, 0.16f);
            const float frame = std::fabs(outer + 0.07f) - 0.07f;
            const float band = meet(outer, -(p.y - 0.28f));
            float d = unite(frame, band);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    d = unite(d,
                              sdBox(p, {-0.38f + 0.38f * float(col), 0.0f - 0.38f * float(row)}, {0.1f, 0.1f}, 0.03f));
            const float tabs = unite(sdSegment(p, {-0.36f, 0.58f}, {-0.36f, 0.86f}, 0.08f),
                                     sdSegment(p, {0.36f, 0.58f}, {0.36f, 0.86f}, 0.08f));
            d = carve(d, unite(sdSegment(p, {-0.36f, 0.58f}, {-0.36f, 0.86f}, 0.15f),
                               sdSegment(p, {0.36f, 0.58f}, {0.36f, 0.86f}, 0.15f)));
            return unite(d, tabs);
        }
        case SpriteShape::Cart: {
            const float basket =
                sdPolygon(p, {{-0.5f, 0.42f}, {0.8f, 0.42f}, {0.6f, -0.22f}, {-0.34f, -0.22f}}) - 0.04f;
            const float handle =
                sdPolyline(p, {{-0.9f, 0.66f}, {-0.64f, 0.66f}, {-0.38f, -0.44f}, {0.62f, -0.44f}}, 0.07f);
            const float wheels = unite(sdCircle(p, {-0.26f, -0.72f}, 0.14f), sdCircle(p, {0.5f, -0.72f}, 0.14f));
            return unite(unite(basket, handle), wheels);
        }
        case SpriteShape::Gift: {
            const float body = sdBox(p, {0.0f, -0.34f}, {0.64f, 0.46f}, 0.06f);
            const float lid = sdBox(p, {0.0f, 0.26f}, {0.8f, 0.17f}, 0.06f);
            float box = unite(carve(body, sdBox(p, {0.0f, 0.12f}, {1.0f, 0.045f})), lid);
            box =
                carve(box, unite(sdBox(p, {-0.17f, -0.2f}, {0.035f, 0.7f}), sdBox(p, {0.17f, -0.2f}, {0.035f, 0.7f})));
            const float bow = unite(std::fabs(sdEllipse(p, {-0.24f, 0.64f}, {0.24f, 0.15f}, 25.0f)) - 0.06f,
                                    std::fabs(sdEllipse(p, {0.24f, 0.64f}, {0.24f, 0.15f}, -25.0f)) - 0.06f);
            return unite(box, bow);
        }
        case SpriteShape::Video: {
            const float body = sdBox(p, {-0.18f, 0.0f}, {0.58f, 0.44f}, 0.14f);
            const float lens = sdPolygon(p, {{0.36f, 0.0f}, {0.86f, 0.38f}, {0.86f, -0.38f}}) - 0.05f;
            return unite(body, lens);
        }
        case SpriteShape::Lock: {
            const float shackle =
                unite(sdArc(p, {0.0f, 0.22f}, 0.36f, 0.0f, 180.0f, 0.1f),
                      unite(sdBox(p, {-0.36f, 0.1f}, {0.1f, 0.12f}), sdBox(p, {0.36f, 0.1f}, {0.1f, 0.12f})));
            const float body = sdBox(p, {0.0f, -0.36f}, {0.62f, 0.46f}, 0.12f);
            const float hole =
                unite(sdCircle(p, {0.0f, -0.28f}, 0.12f), sdSegment(p, {0.0f, -0.3f}, {0.0f, -0.56f}, 0.06f));
            return unite(shackle, carve(body, hole));
        }
        case SpriteShape::Shield: {
            std::vector<Vec2> v;
            const Vec2 top{0.0f, 0.86f}, shoulder{0.72f, 0.62f}, ctrl{0.74f, -0.36f}, tip{0.0f, -0.9f};
            constexpr int kSteps = 14;
            v.push_back(top);
            v.push_back(shoulder);
            for (int i = 1; i <= kSteps; ++i) {  // quadratic curve shoulder -> tip
                const float t = float(i) / float(kSteps);
                v.push_back(shoulder * ((1 - t) * (1 - t)) + ctrl * (2 * (1 - t) * t) + tip * (t * t));
            }
            for (int i = kSteps - 1; i >= 0; --i) v.push_back({-v[std::size_t(i) + 1].x, v[std::size_t(i) + 1].y});
            const float d = sdPolygon(p, v);
            return carve(d, std::fabs(d + 0.17f) - 0.045f);
        }
        case SpriteShape::Mirror: {
            const float left = meet(sdCircle(p, {-0.07f, 0.0f}, 0.74f), p.x + 0.07f);
            const float right = meet(sdCircle(p, {0.07f, 0.0f}, 0.74f), -p.x + 0.07f);
            const float rightHollow = carve(right, meet(sdCircle(p, {0.07f, 0.0f}, 0.56f), -p.x + 0.25f));
            return unite(left, rightHollow);
        }
        case SpriteShape::LineHorizontal:
        case SpriteShape::LineVertical:
        case SpriteShape::LineCross: {
            const auto doubleArrow = [](Vec2 q) {
                const float shaft = sdSegment(q, {-0.5f, 0.0f}, {0.5f, 0.0f}, 0.1f);
                const float l = sdPolygon(q, {{-0.9f, 0.0f}, {-0.48f, 0.34f}, {-0.48f, -0.34f}}) - 0.04f;
                const float r = sdPolygon(q, {{0.9f, 0.0f}, {0.48f, -0.34f}, {0.48f, 0.34f}}) - 0.04f;
                return unite(shaft, unite(l, r));
            };
            if (s == SpriteShape::LineHorizontal) return doubleArrow(p);
            if (s == SpriteShape::LineVertical) return doubleArrow({p.y, p.x});
            return unite(doubleArrow(p), doubleArrow({p.y, p.x}));
        }
        case SpriteShape::Ball:
            return unite(std::fabs(p.length() - 0.76f) - 0.08f, sdCircle(p, {}, 0.46f));
        case SpriteShape::Gear: {
            float d = sdCircle(p, {}, 0.58f);
            for (int i = 0; i < 8; ++i)
                d = unite(d, sdBox(rot(p, float(i) * 45.0f), {0.0f, 0.72f}, {0.14f, 0.2f}, 0.05f));
            return carve(d, sdCircle(p, {}, 0.26f));
        }
        case SpriteShape::Crown: {
            const float top = sdPolygon(p, {{-0.78f, -0.36f},
                                            {-0.84f, 0.46f},
                                            {-0.4f, 0.06f},
                                            {0.0f, 0.62f},
                                            {0.4f, 0.06f},
                                            {0.84f, 0.46f},
                                            {0.78f, -0.36f}}) -
                              0.04f;
            const float base = sdBox(p, {0.0f, -0.62f}, {0.78f, 0.13f}, 0.05f);
            const float jewels = unite(unite(sdCircle(p, {-0.84f, 0.56f}, 0.11f), sdCircle(p, {0.84f, 0.56f}, 0.11f)),
                                       sdCircle(p, {0.0f, 0.74f}, 0.11f));
            return unite(unite(top, base), jewels);
        }
        case SpriteShape::FastForward: {
            const float first = sdPolygon(p, {{-0.82f, 0.56f}, {-0.82f, -0.56f}, {-0.04f, 0.0f}}) - 0.06f;
            const float second = sdPolygon(p, {{0.0f, 0.56f}, {0.0f, -0.56f}, {0.78f, 0.0f}}) - 0.06f;
            return unite(first, second);
        }
        case SpriteShape::Hand: {
            // A hand pointing up: the index finger, the palm with two folded knuckles, the thumb.
            const float finger = sdSegment(p, {-0.12f, 0.1f}, {-0.12f, 0.78f}, 0.15f);
            const float palm = sdBox(p, {0.08f, -0.4f}, {0.42f, 0.36f}, 0.18f);
            const float knuckles = unite(sdCircle(p, {0.17f, -0.06f}, 0.15f), sdCircle(p, {0.41f, -0.12f}, 0.14f));
            const float thumb = sdSegment(p, {-0.26f, -0.34f}, {-0.6f, -0.02f}, 0.13f);
            return unite(unite(finger, palm), unite(knuckles, thumb));
        }
        case SpriteShape::Count_:
            break;
    }
    return 1.0f;
}

Image shapeImage(SpriteShape s, int w, int h) {
    if (s == SpriteShape::Glow) {
        return rasterise(w, h, [](Vec2 p, float) {
            const float r = p.length();
            const float fade = std::clamp((1.0f - r) / 0.25f, 0.0f, 1.0f);  // reaches zero at the rim
            return Pixel{{}, std::exp(-r * r * 3.5f) * fade};
        });
    }
    return rasterise(w, h, [s](Vec2 p, float px) { return Pixel{{}, coverage(shapeDistance(s, p, px), px)}; });
}

// ---------------------------------------------------------------- 4. ball skins

/// Paints over the current colour with coverage `c`.
struct Brush {
    Rgb color;
    float px;
    void fill(float d, Rgb c, float opacity = 1.0f) { color = mix(color, c, coverage(d, px) * opacity); }
};

struct BallSkin {
    std::string_view name;
    void (*paint)(Vec2 p, Brush& b);
};

/// Angle around the vertical axis of a sphere seen from the front; lets stripes wrap.
float meridian(Vec2 p) {
    const float rim = std::sqrt(std::max(1.0f - p.y * p.y, 1e-4f));
    return std::asin(std::clamp(p.x / rim, -1.0f, 1.0f));
}

template <std::uint32_t kHex>
void solid(Vec2, Brush& b) {
    b.color = rgb(kHex);
}

const std::array<BallSkin, 22> kBallSkins{{
    {"Default", [](Vec2, Brush& b) { b.color = rgb(0xFFFFFF); }},
    {"Red", solid<0xFF4D5E>},
    {"Orange", solid<0xFF9A3C>},
    {"Yellow", solid<0xFFD43B>},
    {"Green", solid<0x4CD964>},
    {"Cyan", solid<0x36D6F2>},
    {"Blue", solid<0x4A7DFF>},
    {"Purple", solid<0xA066FF>},
    {"Pink", solid<0xFF6FB5>},
    {"Striped",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFFFFFF);
         b.fill(std::fabs(p.y) - 0.26f, rgb(0xFF4D5E));
         b.fill(std::fabs(std::fabs(p.y) - 0.66f) - 0.1f, rgb(0x4A7DFF));
     }},
    {"Ringed",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFF4D5E);
         b.fill(p.length() - 0.7f, rgb(0xFFFFFF));
         b.fill(p.length() - 0.46f, rgb(0xFF4D5E));
         b.fill(p.length() - 0.22f, rgb(0xFFFFFF));
     }},
    {"Dotted",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0x3B5BDB);
         for (int j = -3; j <= 3; ++j)
             for (int i = -3; i <= 3; ++i) {
                 const Vec2 c{float(i) * 0.5f + (j % 2 ? 0.25f : 0.0f), float(j) * 0.43f};
                 b.fill(sdCircle(p, c, 0.13f), rgb(0xFFFFFF));
             }
     }},
    {"Star",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0x2F4BE0);
         b.fill(sdStar(p, {}, 0.72f), rgb(0xFFD43B));
     }},
    {"Eye",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFFFFFF);
         b.fill(sdCircle(p, {0.08f, 0.04f}, 0.5f), rgb(0x2FA4FF));
         b.fill(sdCircle(p, {0.08f, 0.04f}, 0.36f), rgb(0x1C7ED6));
         b.fill(sdCircle(p, {0.1f, 0.04f}, 0.22f), rgb(0x14141E));
         b.fill(sdCircle(p, {-0.05f, 0.18f}, 0.09f), rgb(0xFFFFFF));
     }},
    {"Planet",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFF8A3D);
         const Vec2 q = rot(p, -18.0f);
         b.fill(std::fabs(q.y + 0.38f) - 0.09f, rgb(0xE8590C));
         b.fill(std::fabs(q.y - 0.42f) - 0.07f, rgb(0xFFB36B));
         b.fill(std::fabs(sdEllipse(p, {}, {1.2f, 0.24f}, 18.0f)) - 0.06f, rgb(0xFFF3BF));
     }},
    {"Moon",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xD0D5DD);
         b.fill(sdCircle(p, {-0.3f, 0.32f}, 0.22f), rgb(0xA8AFBB));
         b.fill(sdCircle(p, {0.36f, -0.1f}, 0.17f), rgb(0xA8AFBB));
         b.fill(sdCircle(p, {-0.1f, -0.46f}, 0.12f), rgb(0xA8AFBB));
         b.fill(sdCircle(p, {0.3f, 0.52f}, 0.08f), rgb(0xA8AFBB));
     }},
    {"Melon",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0x51CF66);
         const float m = meridian(p) / (kPi * 0.5f);  // -1..1 across the ball
         const float stripe = std::fabs(std::fmod(m * 3.0f + 100.5f, 1.0f) - 0.5f) - 0.16f;
         b.fill(stripe * 0.5f, rgb(0x237A3B));
     }},
    {"Halves",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFFD43B);
         b.fill(dot(p, Vec2{0.7071f, -0.7071f}), rgb(0xFF4D5E));
     }},
    {"Heart",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFF6FB5);
         b.fill(sdHeart(p, {0.0f, -0.02f}, 1.1f), rgb(0xFFFFFF));
     }},
    {"Smile",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFFD43B);
         const Rgb ink = rgb(0x5C3B12);
         b.fill(sdEllipse(p, {-0.3f, 0.26f}, {0.1f, 0.16f}), ink);
         b.fill(sdEllipse(p, {0.3f, 0.26f}, {0.1f, 0.16f}), ink);
         b.fill(sdArc(p, {0.0f, 0.05f}, 0.5f, 205.0f, 335.0f, 0.08f), ink);
     }},
    {"Beach",
     [](Vec2 p, Brush& b) {
         constexpr std::array<std::uint32_t, 6> kColours{0xFF4D5E, 0xFFFFFF, 0x4A7DFF, 0xFFFFFF, 0xFFD43B, 0xFFFFFF};
         const float a = std::atan2(p.y, p.x) / kDeg + 375.0f;  // sectors start 15 degrees below the x axis
         const int sector = int(a / 60.0f) % 6;
         const float within = std::fmod(a, 60.0f);
         const int neighbour = (sector + (within > 30.0f ? 1 : 5)) % 6;
         // Blend across the sector border over the usual edge ramp.
         const float toBorder = (30.0f - std::fabs(within - 30.0f)) * kDeg * p.length();
         const float t = 0.5f * std::clamp(1.0f - toBorder / (0.5f * kEdgePx * b.px), 0.0f, 1.0f);
         b.color = mix(rgb(kColours[std::size_t(sector)]), rgb(kColours[std::size_t(neighbour)]), t);
         b.fill(p.length() - 0.2f, rgb(0xFFFFFF));
     }},
    {"Galaxy",
     [](Vec2 p, Brush& b) {
         b.color = mix(rgb(0x2B1B5A), rgb(0x7048E8), std::clamp(0.5f - dot(p, Vec2{0.6f, -0.8f}) * 0.5f, 0.0f, 1.0f));
         constexpr std::array<float, 24> kStars{-0.5f, 0.4f,   0.07f, 0.3f,  0.55f, 0.05f,  0.1f,  -0.2f,
                                                0.09f, -0.25f, -0.6f, 0.05f, 0.55f, -0.35f, 0.06f, -0.7f,
                                                -0.1f, 0.04f,  0.0f,  0.75f, 0.05f, 0.35f,  0.15f, 0.04f};
         for (std::size_t i = 0; i < kStars.size(); i += 3)
             b.fill(sdStar(p, {kStars[i], kStars[i + 1]}, kStars[i + 2] * 2.0f, 0.4f), rgb(0xFFFFFF));
     }},
}};

Image ballImage(std::size_t skin, int size) {
    const auto paint = kBallSkins[skin].paint;
    return rasterise(size, size, [paint](Vec2 p, float px) {
        Brush b{rgb(0xFFFFFF), px};
        paint(p, b);
        // A little depth on the flat colour: a shaded crescent low right and a glint high left.
        b.fill(-sdCircle(p, {-0.1f, 0.1f}, 0.93f), rgb(0x000000), 0.12f);
        b.fill(sdEllipse(p, {-0.42f, 0.44f}, {0.2f, 0.13f}, 45.0f), rgb(0xFFFFFF), 0.55f);
        return Pixel{b.color, coverage(sdCircle(p, {}, 1.0f - px), px)};
    });
}

constexpr std::array<std::string_view, kSpriteShapeCount> kShapeNames{
    "Circle",
    "Ring",
    "RoundedSquare",
    "Square",
    "Triangle",
    "RightTriangleBL",
    "RightTriangleBR",
    "RightTriangleTL",
    "RightTriangleTR",
    "Star",
    "Heart",
    "Diamond",
    "Hexagon",
    "Capsule",
    "Glow",
    "Pause",
    "Play",
    "Home",
    "Replay",
    "Close",
    "Check",
    "Plus",
    "Minus",
    "Question",
    "SoundOn",
    "SoundOff",
    "MusicOn",
    "MusicOff",
    "Lightning",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "Calendar",
    "Cart",
    "Gift",
    "Video",
    "Lock",
    "Shield",
    "Mirror",
    "LineHorizontal",
    "LineVertical",
    "LineCross",
    "Ball",
    "Gear",
    "Crown",
    "FastForward",
    "Hand",
};

}  // namespace

// ---------------------------------------------------------------- 5. names, ids, catalogue

std::uint32_t Image::atUv(float u, float v) const {
    if (w <= 0 || h <= 0) return 0;
    const int x = std::clamp(int(u * float(w)), 0, w - 1);
    const int y = std::clamp(int((1.0f - v) * float(h)), 0, h - 1);
    return at(x, y);
}

std::optional<SpriteId> SpriteId::ballSkin(std::string_view name) {
    for (std::size_t i = 0; i < kBallSkins.size(); ++i)
        if (kBallSkins[i].name == name) return fromValue(std::uint16_t(kSpriteShapeCount + int(i)));
    return std::nullopt;
}

std::optional<SpriteId> SpriteId::byName(std::string_view name) {
    for (std::size_t i = 0; i < kShapeNames.size(); ++i)
        if (kShapeNames[i] == name) return fromValue(std::uint16_t(i));
    return ballSkin(name);
}

std::string_view SpriteId::name() const {
    if (value_ < kSpriteShapeCount) return kShapeNames[value_];
    const std::size_t skin = std::size_t(value_ - kSpriteShapeCount);
    return skin < kBallSkins.size() ? kBallSkins[skin].name : std::string_view{};
}

float SpriteId::aspect() const { return value_ == std::uint16_t(SpriteShape::Capsule) ? 2.0f : 1.0f; }

std::vector<SpriteId> allShapeSprites() {
    std::vector<SpriteId> out;
    for (int i = 0; i < kSpriteShapeCount; ++i) out.emplace_back(SpriteShape(i));
    return out;
}

const std::vector<std::string_view>& ballSkinNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const auto& s : kBallSkins) v.push_back(s.name);
        return v;
    }();
    return names;
}

Image generateSprite(SpriteId id, int longSidePx) {
    const int side = std::clamp(longSidePx, 4, 1024);
    if (id.isBallSkin()) {
        const std::size_t skin = std::size_t(id.value() - kSpriteShapeCount);
        return ballImage(skin < kBallSkins.size() ? skin : 0, side);
    }
    const int h = std::max(1, int(float(side) / id.aspect()));
    return shapeImage(SpriteShape(id.value()), side, h);
}

SpriteCatalogue& SpriteCatalogue::shared() {
    static SpriteCatalogue catalogue;
    return catalogue;
}

int SpriteCatalogue::levelFor(float longSidePx) {
    int level = 16;
    while (level < 512 && float(level) < longSidePx) level *= 2;
    return level;
}

const Image& SpriteCatalogue::image(SpriteId id, int longSidePx) {
    const int l = levelFor(float(longSidePx));
    const std::lock_guard lock(mutex_);
    auto it = images_.find({id.value(), l});
    if (it == images_.end()) it = images_.emplace(std::pair{id.value(), l}, generateSprite(id, l)).first;
    return it->second;
}

const Image& SpriteCatalogue::exactImage(SpriteId id, int longSidePx) {
    const int px = std::clamp(longSidePx, 4, 512);
    const std::lock_guard lock(mutex_);
    auto it = images_.find({id.value(), -px});
    if (it == images_.end()) it = images_.emplace(std::pair{id.value(), -px}, generateSprite(id, px)).first;
    return it->second;
}

std::size_t SpriteCatalogue::generatedCount() const {
    const std::lock_guard lock(mutex_);
    return images_.size();
}

}  // namespace rf
