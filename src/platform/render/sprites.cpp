// Sprite generation. Sections:
//   1. rasteriser (coverage from distance, straight alpha)
//   2. shapes and icons (white)
//   3. ball skins: the pictures the game registers, with their names
//   4. names, ids and the catalogue
#include "platform/render/sprites.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/math.h"

namespace rf {

// ---------------------------------------------------------------- 1. rasteriser
namespace {

using sdf::Pixel;

std::uint32_t pack(Pixel px) {
    // Adding 0.5 before truncating rounds to the nearest step: 0.5 becomes 128. The clamp comes
    // first, since a channel above 1 would spill into its neighbour's bits.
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
    // One scale serves both axes, so pixels stay square and a wider image shows more of the plane
    // instead of stretching the shape.
    const float upp = 2.0f / float(h);
    const float halfW = float(w) / float(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Row 0 is the top of the image while y points up, hence the flip. For 64 by 32
            // pixels, `upp` is 0.0625 and `halfW` 2, so the first pixel samples (-1.96875,
            // 0.96875).
            const Vec2 p{(float(x) + 0.5f) * upp - halfW, 1.0f - (float(y) + 0.5f) * upp};
            img.rgba[std::size_t(y) * std::size_t(w) + std::size_t(x)] = pack(shade(p, upp));
        }
    }
    return img;
}

// ---------------------------------------------------------------- 2. shapes and icons
// Each returns a signed distance; `px` is the size of one pixel in cell units, used to keep the
// edge ramp inside the image for shapes that fill their cell.

float shapeDistance(SpriteShape s, Vec2 p, float px) {
    using namespace sdf;
    // The edge ramp extends 0.875 pixels beyond an outline (half of `kEdgePx`), so a margin of one
    // pixel lets it fade out completely before the border.
    const float e = 1.0f - px;  // full-cell extent, one pixel in from the border
    switch (s) {
        case SpriteShape::Circle:
            return sdCircle(p, {}, e);
        case SpriteShape::Ring:
            // The absolute value turns a circle into a band around it. The middle radius is `e -
            // 0.14` and the half thickness 0.14, so the outer edge lands exactly on `e`.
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
            // The factor 1.04 still fits the cell: the side points reach about 0.992 of `e`, as
            // the star's rounding and downward shift take up the rest.
            return sdStar(p, {}, e * 1.04f);
        case SpriteShape::Heart:
            // Subtracting a constant from a distance grows the shape by that much and rounds its
            // outer corners; many icons below use this.
            return sdHeart(p, {}, 1.75f) - 0.02f;
        case SpriteShape::Diamond:
            return sdPolygon(p, {{0.0f, e}, {0.78f * e, 0.0f}, {0.0f, -e}, {-0.78f * e, 0.0f}});
        case SpriteShape::Hexagon: {
            std::vector<Vec2> v;
            for (int i = 0; i < 6; ++i) v.push_back(rot({0.0f, e}, float(i) * 60.0f));
            return sdPolygon(p, v);
        }
        case SpriteShape::Capsule:
            // This cell is twice as wide as tall (see `SpriteId::aspect`), so x runs from -2 to 2.
            // Caps centred at -1 and 1 with radius `e` end one pixel short of each side.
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
            // The door reaches down to -0.85, below the body's bottom at -0.82, so carving it
            // leaves an open doorway and no sill.
            const float door = sdBox(p, {0.0f, -0.55f}, {0.16f, 0.3f}, 0.05f);
            return carve(unite(unite(roof, body), chimney), door);
        }
        case SpriteShape::Replay: {
            // The end angle is written as 375, not 15, because `sdArc` needs a1 above a0 to sweep
            // counter-clockwise through 360. The gap left open runs from 15 to 100 degrees.
            const float r = 0.55f, a1 = 375.0f;
            const float arc = sdArc(p, {}, r, 100.0f, a1, 0.11f);
            const Vec2 end{r * std::cos(a1 * kDeg), r * std::sin(a1 * kDeg)};
            const Vec2 tangent{-std::sin(a1 * kDeg), std::cos(a1 * kDeg)};
            const Vec2 radial{std::cos(a1 * kDeg), std::sin(a1 * kDeg)};
            // The head is built from the direction of travel at the arc's end: its tip lies 0.34
            // ahead along the tangent, its base 0.3 to either side along the radius. Changing `a1`
            // therefore moves and turns the head with the arc.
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
            // The lower end of the hook, about (0.116, -0.02). The stem starts there with the same
            // half width of 0.12, so the joint shows no step; a change to the arc's centre, radius
            // or start angle must be repeated here.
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
                // Both waves share a centre on the speaker's front edge at x = -0.1, which keeps
                // them concentric.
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
            // Cuts a channel 0.09 wider on each side than the slash, then the slash is laid into
            // it. Without the cut the two would merge, since the icon has a single colour.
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
            // Shifting by 0.07 before taking the absolute value puts the whole 0.14 wall inside
            // the outline, so the frame's outer edge stays where `outer` has it.
            const float frame = std::fabs(outer + 0.07f) - 0.07f;
            // The part of the page above y = 0.28, filled solid as a header.
            const float band = meet(outer, -(p.y - 0.28f));
            float d = unite(frame, band);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    d = unite(d,
                              sdBox(p, {-0.38f + 0.38f * float(col), 0.0f - 0.38f * float(row)}, {0.1f, 0.1f}, 0.03f));
            const float tabs = unite(sdSegment(p, {-0.36f, 0.58f}, {-0.36f, 0.86f}, 0.08f),
                                     sdSegment(p, {0.36f, 0.58f}, {0.36f, 0.86f}, 0.08f));
            // Widens the tabs from 0.08 to 0.15 to clear a 0.07 gap around them. This must happen
            // before the tabs are added, or they would be cut away too.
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
            // Only the body is trimmed, to y = 0.075, before the lid joins with its lower edge at
            // 0.09; that leaves a thin seam between them.
            float box = unite(carve(body, sdBox(p, {0.0f, 0.12f}, {1.0f, 0.045f})), lid);
            box =
                carve(box, unite(sdBox(p, {-0.17f, -0.2f}, {0.035f, 0.7f}), sdBox(p, {0.17f, -0.2f}, {0.035f, 0.7f})));
            // Each loop is the outline of a tilted ellipse, 0.12 thick, with the middle left open.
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
            // The straight legs continue the half circle from y = 0.22 down to -0.02, below the
            // body's top edge at 0.1, so shackle and body join without a gap.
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
            // Walks back up the curve with x negated, from the point just before the tip to the
            // shoulder. Starting at index 14 and stopping at 1 leaves out the tip and the top,
            // which lie on the axis and would otherwise appear twice.
            for (int i = kSteps - 1; i >= 0; --i) v.push_back({-v[std::size_t(i) + 1].x, v[std::size_t(i) + 1].y});
            const float d = sdPolygon(p, v);
            // Removes a line that follows the outline at a depth of 0.125 to 0.215, leaving a rim
            // around a solid core.
            return carve(d, std::fabs(d + 0.17f) - 0.045f);
        }
        case SpriteShape::Mirror: {
            const float left = meet(sdCircle(p, {-0.07f, 0.0f}, 0.74f), p.x + 0.07f);
            const float right = meet(sdCircle(p, {0.07f, 0.0f}, 0.74f), -p.x + 0.07f);
            // The hollow has a smaller radius (0.56 against 0.74) and starts at x = 0.25 where the
            // half starts at 0.07, so the wall is 0.18 thick on the curved and on the straight
            // side.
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
            // Swapping the coordinates mirrors the picture across the diagonal, which turns the
            // horizontal arrow upright without a second set of points.
            if (s == SpriteShape::LineVertical) return doubleArrow({p.y, p.x});
            return unite(doubleArrow(p), doubleArrow({p.y, p.x}));
        }
        case SpriteShape::Ball:
            return unite(std::fabs(p.length() - 0.76f) - 0.08f, sdCircle(p, {}, 0.46f));
        case SpriteShape::Gear: {
            // Turning the sample point instead of the box lets one upright tooth serve all eight
            // places. Teeth start at 0.52 from the centre, inside the 0.58 disc, so they stay
            // attached; the hub hole is carved last.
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
    // Far enough outside for `coverage` to be zero at the sizes `generateSprite` makes, so a value
    // without a shape gives a fully transparent image.
    return 1.0f;
}

Image shapeImage(SpriteShape s, int w, int h) {
    // A glow has no edge to measure: its alpha comes straight from the distance to the centre. At
    // r = 0.5 it is exp(-0.875), about 0.42; the rim fade acts only beyond r = 0.75, so the
    // falloff is not cut off with a visible step.
    if (s == SpriteShape::Glow) {
        return rasterise(w, h, [](Vec2 p, float) {
            const float r = p.length();
            const float fade = std::clamp((1.0f - r) / 0.25f, 0.0f, 1.0f);  // reaches zero at the rim
            return Pixel{{}, std::exp(-r * r * 3.5f) * fade};
        });
    }
    // The colour stays at the default white; only alpha carries the shape.
    return rasterise(w, h, [s](Vec2 p, float px) { return Pixel{{}, sdf::coverage(shapeDistance(s, p, px), px)}; });
}

// ---------------------------------------------------------------- 3. ball skins

struct SkinTable {
    std::vector<BallSkinPicture> skins;
    std::vector<std::string_view> names;  // into `skins`
};

// The game registers its skins once at start-up, before any thread draws; a table once published
// is never changed or freed, so readers need no lock and the names handed out stay valid.
std::atomic<const SkinTable*>& publishedSkins() {
    // Starting from an empty table means the pointer is never null, so lookups made before any
    // registration simply find no skins.
    static const SkinTable empty;
    static std::atomic<const SkinTable*> table{&empty};
    return table;
}

// The acquire pairs with the release in `registerBallSkins`, so a reader that sees the new pointer
// also sees the filled table. Take the reference once per lookup: a second call may return a newer
// table.
const SkinTable& skins() { return *publishedSkins().load(std::memory_order_acquire); }

Image ballImage(const BallSkinPicture& skin, int size) { return rasterise(size, size, skin.paint); }

// The order must match `SpriteShape`, since `name()` indexes this by id value and `byName` turns
// the index back into an id. A missing entry would still compile and shift the names after it.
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

// ---------------------------------------------------------------- 4. names, ids, catalogue

std::uint32_t Image::atUv(float u, float v) const {
    // Also protects the clamps below, whose upper bound would fall under zero for an empty image.
    if (w <= 0 || h <= 0) return 0;
    const int x = std::clamp(int(u * float(w)), 0, w - 1);
    // v points up while rows count down. With h = 4, v = 1 gives row 0, and v = 0 gives 4, which
    // the clamp brings back to the last row, 3.
    const int y = std::clamp(int((1.0f - v) * float(h)), 0, h - 1);
    return at(x, y);
}

// Replaces the current set of skins; it does not add to it. Skin ids are positions in the list, so
// the order of `pictures` decides which id each skin gets.
void registerBallSkins(std::vector<BallSkinPicture> pictures) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<SkinTable>> kept;
    auto table = std::make_unique<SkinTable>();
    table->skins = std::move(pictures);
    // Names are taken only after the pictures have moved in, so the views refer to the table's own
    // strings and not to those of the parameter.
    for (const BallSkinPicture& s : table->skins) table->names.emplace_back(s.name);
    const std::lock_guard lock(mutex);
    publishedSkins().store(table.get(), std::memory_order_release);
    // Moving the owner does not move the table itself, so the pointer published above stays good
    // while `kept` grows.
    kept.push_back(std::move(table));
}

// Skin ids follow on from the shape ids: the third registered skin has the value
// `kSpriteShapeCount + 2`. If two skins share a name, the first one wins.
std::optional<SpriteId> SpriteId::ballSkin(std::string_view name) {
    const SkinTable& t = skins();
    for (std::size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return fromValue(std::uint16_t(kSpriteShapeCount + int(i)));
    return std::nullopt;
}

// Shapes are searched first, so a skin named like a shape can be found only through `ballSkin`.
std::optional<SpriteId> SpriteId::byName(std::string_view name) {
    for (std::size_t i = 0; i < kShapeNames.size(); ++i)
        if (kShapeNames[i] == name) return fromValue(std::uint16_t(i));
    return ballSkin(name);
}

std::string_view SpriteId::name() const {
    if (value_ < kSpriteShapeCount) return kShapeNames[value_];
    const std::size_t skin = std::size_t(value_ - kSpriteShapeCount);
    const SkinTable& t = skins();
    // An id beyond the registered skins yields an empty name, not an error.
    return skin < t.names.size() ? t.names[skin] : std::string_view{};
}

// Width over height. `shapeDistance` draws the capsule for exactly this ratio, so the two must
// change together.
float SpriteId::aspect() const { return value_ == std::uint16_t(SpriteShape::Capsule) ? 2.0f : 1.0f; }

std::vector<SpriteId> allShapeSprites() {
    std::vector<SpriteId> out;
    for (int i = 0; i < kSpriteShapeCount; ++i) out.emplace_back(SpriteShape(i));
    return out;
}

// The reference belongs to the table current at the time of the call; it stays valid but does not
// show a later registration.
const std::vector<std::string_view>& ballSkinNames() { return skins().names; }

Image generateSprite(SpriteId id, int longSidePx) {
    const int side = std::clamp(longSidePx, 4, 1024);
    if (id.isBallSkin()) {
        const SkinTable& t = skins();
        const std::size_t skin = std::size_t(id.value() - kSpriteShapeCount);
        // A skin index past the end of the table falls back to the first skin, so a stale id still
        // draws a ball.
        if (!t.skins.empty()) return ballImage(t.skins[skin < t.skins.size() ? skin : 0], side);
        return shapeImage(SpriteShape::Circle, side, side);  // no skins registered: a plain ball
    }
    // The long side is the width: a capsule of 64 becomes 64 by 32, other shapes are square.
    const int h = std::max(1, int(float(side) / id.aspect()));
    return shapeImage(SpriteShape(id.value()), side, h);
}

SpriteCatalogue& SpriteCatalogue::shared() {
    static SpriteCatalogue catalogue;
    return catalogue;
}

int SpriteCatalogue::levelFor(float longSidePx) {
    // Doubles from 16 until the request is covered, so images are scaled down rather than up: 100
    // gives 128. Requests above 512 stay at 512.
    int level = 16;
    while (level < 512 && float(level) < longSidePx) level *= 2;
    return level;
}

const Image& SpriteCatalogue::image(SpriteId id, int longSidePx) {
    const int l = levelFor(float(longSidePx));
    // Held while the image is generated, so two threads asking for the same one do not both make
    // it; others wait meanwhile.
    const std::lock_guard lock(mutex_);
    auto it = images_.find({id.value(), l});
    if (it == images_.end()) it = images_.emplace(std::pair{id.value(), l}, generateSprite(id, l)).first;
    // The reference is used after the lock is released, so entries must not move or be erased
    // while callers hold one.
    return it->second;
}

const Image& SpriteCatalogue::exactImage(SpriteId id, int longSidePx) {
    const int px = std::clamp(longSidePx, 4, 512);
    const std::lock_guard lock(mutex_);
    // The size is negated in the key to keep exact images apart from the levels above: 64 as a
    // level and 64 as an exact size are separate entries.
    auto it = images_.find({id.value(), -px});
    if (it == images_.end()) it = images_.emplace(std::pair{id.value(), -px}, generateSprite(id, px)).first;
    return it->second;
}

std::size_t SpriteCatalogue::generatedCount() const {
    const std::lock_guard lock(mutex_);
    // Counts levels and exact sizes alike, so one sprite can count several times.
    return images_.size();
}

}  // namespace rf
