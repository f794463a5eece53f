// The engine's sprite pictures: where each shape covers its cell, soft edges, names and the
// catalogue of generated sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/render_test_support.h"
#include "content/ball_skins.h"
#include "platform/render/sdf.h"

namespace {

using rf::SpriteId;
using rf::SpriteShape;
using rf::Vec2;
using rf::test::pixel;
using rf::test::Rgba;
using rf::test::unpack;

// Sample points for one shape. Alpha must be above 0.9 at the opaque points and below 0.1 at the
// transparent ones, so points on a soft edge do not belong in either list.
struct CoverageCase {
    SpriteShape shape;
    std::vector<Vec2> opaque;  // (u, v) in the cell, origin bottom-left
    // May be empty, as for Square, which fills its cell right into the corners.
    std::vector<Vec2> transparent;
};

// Takes a SpriteId, to which a SpriteShape converts by itself, so both kinds of loop can name the
// failing sprite in their messages.
std::string label(SpriteId id) { return std::string(id.name()); }

TEST(SpriteImageTest, ShapesCoverWhereExpected) {
    // Star: an inner (concave) vertex sits between two points; sample just outside it.
    const auto starNotch = [](int k, float r) {
        // The points of the star are 72 degrees apart from 90, and each notch lies 36 further on.
        // The star's centre is 0.05 below the cell's. For k = 0 and r = 0.75 the angle is 126
        // degrees, giving about (0.28, 0.75).
        const float a = (90.0f + 36.0f + 72.0f * float(k)) * 3.14159265f / 180.0f;
        return Vec2{0.5f + 0.5f * r * std::cos(a), 0.5f - 0.05f + 0.5f * r * std::sin(a)};
    };
    // v grows upwards here, so Triangle is opaque near the top at (0.5, 0.85) and clear in both
    // upper corners. The asymmetric shapes, such as the four right triangles, would catch a
    // flipped or mirrored picture.
    const CoverageCase cases[] = {
        {SpriteShape::Circle,
         {{0.5f, 0.5f}, {0.5f, 0.03f}, {0.97f, 0.5f}},
         {{0.02f, 0.02f}, {0.98f, 0.98f}, {0.1f, 0.9f}}},
        {SpriteShape::Square, {{0.5f, 0.5f}, {0.02f, 0.02f}, {0.98f, 0.98f}}, {}},
        {SpriteShape::RoundedSquare, {{0.5f, 0.5f}, {0.02f, 0.5f}}, {{0.01f, 0.01f}, {0.99f, 0.99f}}},
        {SpriteShape::Ring, {{0.5f, 0.95f}, {0.07f, 0.5f}}, {{0.5f, 0.5f}, {0.02f, 0.02f}}},
        {SpriteShape::Triangle, {{0.5f, 0.1f}, {0.5f, 0.85f}, {0.05f, 0.04f}}, {{0.1f, 0.9f}, {0.9f, 0.9f}}},
        // right triangles: the right-angle corner, both ends of its legs, and the empty half
        {SpriteShape::RightTriangleBL,
         {{0.2f, 0.2f}, {0.02f, 0.02f}, {0.03f, 0.9f}, {0.9f, 0.03f}},
         {{0.8f, 0.8f}, {0.55f, 0.55f}}},
        {SpriteShape::RightTriangleBR,
         {{0.8f, 0.2f}, {0.98f, 0.02f}, {0.97f, 0.9f}, {0.1f, 0.03f}},
         {{0.2f, 0.8f}, {0.45f, 0.55f}}},
        {SpriteShape::RightTriangleTL,
         {{0.2f, 0.8f}, {0.02f, 0.98f}, {0.03f, 0.1f}, {0.9f, 0.97f}},
         {{0.8f, 0.2f}, {0.55f, 0.45f}}},
        {SpriteShape::RightTriangleTR,
         {{0.8f, 0.8f}, {0.98f, 0.98f}, {0.97f, 0.1f}, {0.1f, 0.97f}},
         {{0.2f, 0.2f}, {0.45f, 0.45f}}},
        {SpriteShape::Star,
         {{0.5f, 0.5f}, {0.5f, 0.93f}},
         {starNotch(0, 0.75f), starNotch(1, 0.75f), starNotch(2, 0.75f), starNotch(3, 0.75f), starNotch(4, 0.75f)}},
        {SpriteShape::Heart,
         {{0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}},
         {{0.5f, 0.95f}, {0.05f, 0.05f}, {0.95f, 0.05f}}},
        {SpriteShape::Diamond, {{0.5f, 0.5f}, {0.5f, 0.05f}}, {{0.1f, 0.1f}, {0.9f, 0.9f}}},
        {SpriteShape::Pause, {{0.35f, 0.5f}, {0.65f, 0.5f}}, {{0.5f, 0.5f}, {0.05f, 0.05f}}},
        {SpriteShape::Plus, {{0.5f, 0.5f}, {0.2f, 0.5f}, {0.5f, 0.8f}}, {{0.2f, 0.2f}, {0.8f, 0.8f}}},
        {SpriteShape::Close, {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.75f}}, {{0.5f, 0.85f}, {0.15f, 0.5f}}},
        {SpriteShape::Ball, {{0.5f, 0.5f}, {0.5f, 0.88f}}, {{0.5f, 0.75f}, {0.05f, 0.05f}}},
        {SpriteShape::Mirror, {{0.25f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.2f}}},
        {SpriteShape::Lock, {{0.5f, 0.15f}}, {{0.5f, 0.36f}, {0.5f, 0.7f}}},  // keyhole and inside the shackle
        {SpriteShape::Home, {{0.5f, 0.6f}, {0.25f, 0.2f}}, {{0.5f, 0.2f}, {0.05f, 0.9f}}},  // the door is open
    };
    for (const CoverageCase& c : cases) {
        const rf::Image img = rf::generateSprite(c.shape, 128);
        for (const Vec2 uv : c.opaque)
            EXPECT_GT(img.alphaUv(uv.x, uv.y), 0.9f) << label(c.shape) << " at " << uv.x << "," << uv.y;
        for (const Vec2 uv : c.transparent)
            EXPECT_LT(img.alphaUv(uv.x, uv.y), 0.1f) << label(c.shape) << " at " << uv.x << "," << uv.y;
    }
}

TEST(SpriteImageTest, EveryShapeIsWhiteWithSomethingDrawnAndSoftEdges) {
    for (const SpriteId id : rf::allShapeSprites()) {
        const rf::Image img = rf::generateSprite(id, 96);
        // Stops here on a wrong pixel count, since the tallies below are compared with w * h.
        ASSERT_EQ(img.rgba.size(), std::size_t(img.w) * std::size_t(img.h)) << label(id);
        int opaque = 0, partial = 0;
        bool allWhite = true;
        for (const std::uint32_t p : img.rgba) {
            const Rgba c = unpack(p);
            // Fully transparent pixels have to be white as well; alpha is not looked at here.
            allWhite = allWhite && c.r == 255 && c.g == 255 && c.b == 255;
            // Three bands of alpha: above 240 is opaque, 16 to 240 is a soft edge, and 15 or less
            // counts as neither.
            if (c.a > 240) ++opaque;
            if (c.a > 15 && c.a <= 240) ++partial;
        }
        EXPECT_TRUE(allWhite) << label(id) << " must be white so it can be tinted";
        EXPECT_GT(partial, 0) << label(id) << " has hard edges";
        // Glow skips just the opaque count; its colour and soft edge have been checked by now.
        if (id == SpriteId(SpriteShape::Glow)) continue;  // all falloff, checked below
        // One fortieth of the area: a 96 by 96 picture needs more than 230 opaque pixels.
        EXPECT_GT(opaque, img.w * img.h / 40) << label(id) << " is almost empty";
    }
}

TEST(SpriteImageTest, GlowFadesFromTheCentreToNothingAtTheRim) {
    const rf::Image img = rf::generateSprite(SpriteShape::Glow, 128);
    // Higher than any alpha, so the first sample passes whatever its value.
    float previous = 2.0f;
    // Equal neighbours are allowed, so a flat stretch passes but a rise fails. The last sample is
    // x = 124, which is why the rim pixel at 127 has its own check below.
    for (int x = 64; x < 128; x += 4) {  // centre to the right rim
        const float a = float(pixel(img, x, 64).a) / 255.0f;
        EXPECT_LE(a, previous) << x;
        previous = a;
    }
    EXPECT_GT(img.alphaUv(0.5f, 0.5f), 0.95f);
    EXPECT_EQ(pixel(img, 127, 64).a, 0);
    EXPECT_EQ(pixel(img, 0, 0).a, 0);
}

TEST(SpriteImageTest, CircleEdgeRampIsAboutTwoPixels) {
    // The same limits at all three sizes: the ramp is measured in pixels and must not widen as the
    // picture grows.
    for (const int size : {32, 128, 256}) {
        const rf::Image img = rf::generateSprite(SpriteShape::Circle, size);
        // The middle row meets the circle's edge head on, so the ramp is seen at its true width,
        // not stretched by a slant.
        const int row = size / 2;
        int partial = 0;
        for (int x = 0; x < size / 2; ++x) {  // one crossing, left edge to centre
            const int a = pixel(img, x, row).a;
            if (a > 10 && a < 245) ++partial;
        }
        EXPECT_GE(partial, 1) << size;
        // The count depends on where the edge falls between pixel centres, so 1 to 3 is accepted
        // for a ramp of about two.
        EXPECT_LE(partial, 3) << size;
    }
}

TEST(SpriteImageTest, CapsuleIsTwiceAsWideWithRoundEnds) {
    const SpriteId capsule = SpriteShape::Capsule;
    EXPECT_FLOAT_EQ(capsule.aspect(), 2.0f);
    const rf::Image img = rf::generateSprite(capsule, 128);
    EXPECT_EQ(img.w, 128);
    EXPECT_EQ(img.h, 64);
    EXPECT_GT(img.alphaUv(0.5f, 0.5f), 0.9f);
    EXPECT_GT(img.alphaUv(0.03f, 0.5f), 0.5f);
    // This is pixel (2.6, 3.2) of 128 by 64. An end of radius 32 centred at (32, 32) is about 41
    // away from it, so the point lies outside, where a square end would cover it.
    EXPECT_LT(img.alphaUv(0.02f, 0.05f), 0.1f);  // rounded, not square, ends
}

TEST(SpriteImageTest, NamesResolveBackToTheSameSprite) {
    for (const SpriteId id : rf::allShapeSprites()) {
        const auto back = SpriteId::byName(id.name());
        ASSERT_TRUE(back.has_value()) << label(id);
        EXPECT_EQ(*back, id);
        EXPECT_FALSE(id.isBallSkin());
    }
    // Skin names share this look-up with the shapes, and both routes must lead to the same id.
    EXPECT_EQ(SpriteId::byName("Striped"), SpriteId::ballSkin("Striped"));
    // Case matters: a lower-case name finds nothing.
    EXPECT_FALSE(SpriteId::byName("circle").has_value());
}

TEST(SpriteCatalogueTest, LevelsAreCachedPowersOfTwo) {
    struct Case {
        float px;
        int level;
    };
    // Sizes round up to the next level, so 17 becomes 32, and are held between 16 and 512: 0 gives
    // 16 and 5000 gives 512.
    for (const Case c : {Case{0.0f, 16}, Case{16.0f, 16}, Case{17.0f, 32}, Case{48.0f, 64}, Case{96.0f, 128},
                         Case{300.0f, 512}, Case{5000.0f, 512}}) {
        EXPECT_EQ(rf::SpriteCatalogue::levelFor(c.px), c.level) << c.px;
    }
    rf::SpriteCatalogue cat;
    const rf::Image& a = cat.image(SpriteShape::Star, 64);
    const rf::Image& b = cat.image(SpriteShape::Star, 60);  // same level
    // Comparing addresses shows that the second request got the stored picture, not an equal copy;
    // the count of 1 confirms it.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(cat.generatedCount(), 1u);
    EXPECT_EQ(a.w, 64);
    // 200 rounds up to 256, a new level of the same shape, so the count goes to 2.
    const rf::Image& c = cat.image(SpriteShape::Star, 200);
    EXPECT_EQ(c.w, 256);
    EXPECT_EQ(cat.generatedCount(), 2u);
}

/// Puts the game's own skins back however the test ends.
struct GameSkinsAfterwards {
    // The list of skins is shared by the whole process, so tests that run later would otherwise
    // find it replaced. A failed ASSERT returns from the test, and that still runs this
    // destructor.
    ~GameSkinsAfterwards() { rowfall::registerBallSkinPictures(); }
};

TEST(BallSkinRegistry, TheRegisteredPicturesAreTheSkinsAndAnEmptyListDrawsAPlainBall) {
    const GameSkinsAfterwards restore;
    // Makes a skin picture in one colour. The colour is captured by value because the returned
    // function outlives this call. The radius stops one px short of 1 to leave room for the soft
    // edge.
    const auto flat = [](std::uint32_t hex) {
        return [c = rf::sdf::rgb(hex)](Vec2 p, float px) {
            return rf::sdf::Pixel{c, rf::sdf::coverage(rf::sdf::sdCircle(p, {}, 1.0f - px), px)};
        };
    };
    // Registering replaces the whole list instead of adding to it, and the names keep the order
    // given here.
    rf::registerBallSkins({{"Plain", flat(0xFFFFFF)}, {"Ember", flat(0xFF0000)}});
    ASSERT_EQ(rf::ballSkinNames(), (std::vector<std::string_view>{"Plain", "Ember"}));
    // Kept on purpose beyond the next registration, where it becomes an id whose skin is gone.
    const auto ember = SpriteId::ballSkin("Ember");
    ASSERT_TRUE(ember.has_value());
    EXPECT_EQ(ember->name(), "Ember");
    EXPECT_EQ(SpriteId::byName("Ember"), ember);
    EXPECT_FALSE(SpriteId::ballSkin("Default").has_value()) << "the earlier list is gone";
    const Rgba centre = unpack(rf::generateSprite(*ember, 32).atUv(0.5f, 0.5f));
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.a, 255);

    // An id from a list that has since been replaced by an empty one: drawn, as a white disc.
    rf::registerBallSkins({});
    EXPECT_TRUE(rf::ballSkinNames().empty());
    EXPECT_FALSE(SpriteId::ballSkin("Ember").has_value());
    // The old id is still usable, but its name is now empty.
    EXPECT_EQ(ember->name(), "");
    const rf::Image plain = rf::generateSprite(*ember, 32);
    // All pixels must match the plain circle. Ember was red a moment ago, so this also shows that
    // its old picture is no longer used.
    EXPECT_EQ(plain.rgba, rf::generateSprite(SpriteShape::Circle, 32).rgba);
}

}  // namespace
