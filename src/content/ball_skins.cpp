/*
 * Paints the ball skins as functions of a point, without image files. A skin's paint function sets
 * a base colour and lays shapes over it, where a negative distance means inside and later fills
 * cover earlier ones. ballPixel runs that function, adds the shading common to all skins and works
 * out the round outline. registerBallSkinPictures wraps each table row in a callable and hands the
 * list to the renderer.
 */
#include "content/ball_skins.h"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/render/sdf.h"
#include "platform/render/sprites.h"

namespace rowfall {

namespace skin_paint {

using namespace rf::sdf;
using rf::dot;
using rf::kPi;
using rf::Vec2;

// `p` is measured in ball radii, with the centre at the origin and y pointing up. `paint` is a
// plain function pointer, so the lambdas in the table must not capture anything.
struct BallSkin {
    std::string_view name;
    void (*paint)(Vec2 p, Brush& b);
};

/// Angle around the vertical axis of a sphere seen from the front; lets stripes wrap.
float meridian(Vec2 p) {
    // `rim` is half the ball's width at this height: at y = 0.6 it is 0.8, so x = 0.4 gives
    // asin(0.5), 30 degrees. The floor avoids a root of a negative number and a division by zero
    // at the poles, and the clamp keeps points outside the ball within asin's range.
    const float rim = std::sqrt(std::max(1.0f - p.y * p.y, 1e-4f));
    return std::asin(std::clamp(p.x / rim, -1.0f, 1.0f));
}

// The colour is a template argument so that each one yields its own function with the signature of
// BallSkin::paint.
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
         // The inner fabs mirrors the band above and below the middle, giving two stripes where
         // |y| lies between 0.56 and 0.76.
         b.fill(std::fabs(std::fabs(p.y) - 0.66f) - 0.1f, rgb(0x4A7DFF));
     }},
    {"Ringed",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFF4D5E);
         // Drawn from the largest disc to the smallest; in another order the big ones would cover
         // the rings.
         b.fill(p.length() - 0.7f, rgb(0xFFFFFF));
         b.fill(p.length() - 0.46f, rgb(0xFF4D5E));
         b.fill(p.length() - 0.22f, rgb(0xFFFFFF));
     }},
    {"Dotted",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0x3B5BDB);
         for (int j = -3; j <= 3; ++j)
             for (int i = -3; i <= 3; ++i) {
                 // Odd rows move by half the 0.5 spacing. j % 2 is -1 for negative odd rows, which
                 // still counts as true. A row height of 0.43 keeps neighbouring dots about 0.5
                 // apart in all directions.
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
         // fabs of the distance, less 0.06, turns the filled ellipse into a ring 0.12 thick. It
         // reaches 1.2 radii out, so the ball's outline cuts off its ends.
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
         // Six stripe periods fit across the ball. The 100 keeps fmod's argument positive, as fmod
         // keeps the sign, and the extra 0.5 puts a stripe on the middle line.
         const float stripe = std::fabs(std::fmod(m * 3.0f + 100.5f, 1.0f) - 0.5f) - 0.16f;
         // One period is about 0.52 radii wide at the centre, so the factor 0.5 brings the value
         // close to a real distance for the edge ramp.
         b.fill(stripe * 0.5f, rgb(0x237A3B));
     }},
    {"Halves",
     [](Vec2 p, Brush& b) {
         b.color = rgb(0xFFD43B);
         // Distance from the diagonal y = x, negative above it, so the upper left half turns red.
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
         // Adding 5 modulo 6 steps back one sector without going negative. A point at 40 degrees
         // has a = 415, sector 0 and within = 55, so its neighbour is sector 1.
         const int neighbour = (sector + (within > 30.0f ? 1 : 5)) % 6;
         // Blend across the sector border over the usual edge ramp.
         const float toBorder = (30.0f - std::fabs(within - 30.0f)) * kDeg * p.length();
         // t is 0.5 right on the border and falls to 0 away from it; the other side does the same,
         // so both meet at an even mix.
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
         // The numbers go in threes, x, y and size, so the array length must stay a multiple of
         // three. The first star sits at (-0.5, 0.4) with size 0.14.
         for (std::size_t i = 0; i < kStars.size(); i += 3)
             b.fill(sdStar(p, {kStars[i], kStars[i + 1]}, kStars[i + 2] * 2.0f, 0.4f), rgb(0xFFFFFF));
     }},
}};

/// The skin's design, then a little depth on the flat colour: a shaded crescent low right and a
/// glint high left, inside the ball's round outline.
Pixel ballPixel(void (*paint)(Vec2, Brush&), Vec2 p, float px) {
    Brush b{rgb(0xFFFFFF), px};
    paint(p, b);
    // The minus sign swaps inside and outside, so the shade falls on what lies beyond a circle
    // shifted up and to the left.
    b.fill(-sdCircle(p, {-0.1f, 0.1f}, 0.93f), rgb(0x000000), 0.12f);
    b.fill(sdEllipse(p, {-0.42f, 0.44f}, {0.2f, 0.13f}, 45.0f), rgb(0xFFFFFF), 0.55f);
    return Pixel{b.color, coverage(sdCircle(p, {}, 1.0f - px), px)};
}

}  // namespace skin_paint

void registerBallSkinPictures() {
    std::vector<rf::BallSkinPicture> pictures;
    for (const skin_paint::BallSkin& skin : skin_paint::kBallSkins) {
        // The callable copies the function pointer, so it does not depend on the loop variable.
        pictures.push_back({std::string(skin.name), [paint = skin.paint](rf::Vec2 p, float px) {
                                return skin_paint::ballPixel(paint, p, px);
                            }});
    }
    rf::registerBallSkins(std::move(pictures));
}

}  // namespace rowfall
