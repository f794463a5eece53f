// Tests for the drawing backend. Sections: camera, sprite images, painter on the headless
// target, text, screenshots, particles, and the sprite sheet written for eyeballing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/painter.h"
#include "platform/render/particles.h"
#include "platform/render/sprites.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

namespace {

using rf::Color;
using rf::SpriteId;
using rf::SpriteShape;
using rf::Vec2;

// Channels are ints from 0 to 255, so sums and differences such as a.r - b.r can leave the byte
// range without wrapping.
struct Rgba {
    int r, g, b, a;
};
// Red sits in the top byte and alpha in the lowest: 0xFF800040 unpacks to 255, 128, 0, 64. The
// screenshot test converts its loaded image to this same layout before using the function.
Rgba unpack(std::uint32_t p) { return {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }
Rgba pixel(const rf::Image& img, int x, int y) { return unpack(img.at(x, y)); }
// Takes the strongest colour channel, so a pure blue pixel counts as lit as much as a white one.
// Alpha is ignored, and black gives 0 whatever its alpha.
int brightness(Rgba c) { return std::max({c.r, c.g, c.b}); }

// ---------------------------------------------------------------- camera

TEST(Camera2DTest, PortraitViewportCornersAndScale) {
    // The orthographic size is half the visible height. So 960 pixels cover 16 units, which is 60
    // pixels per unit, and 540 pixels cover 9 units, a half width of 4.5.
    const rf::Camera2D cam(8.0f, {0.0f, 0.0f}, {540.0f, 960.0f});
    EXPECT_FLOAT_EQ(cam.pixelsPerUnit(), 60.0f);
    EXPECT_FLOAT_EQ(cam.halfWidth(), 4.5f);
    EXPECT_FLOAT_EQ(cam.halfHeight(), 8.0f);

    struct Case {
        Vec2 world, screen, pixel;
    };
    // Screen y starts at the bottom and pixel y at the top, so the two add up to 960 in each row.
    // World (1, 2) gives x = 270 + 60 = 330, screen y = 480 + 120 = 600 and pixel y = 960 - 600 =
    // 360.
    const Case cases[] = {
        {{-4.5f, -8.0f}, {0.0f, 0.0f}, {0.0f, 960.0f}},      // bottom-left
        {{4.5f, -8.0f}, {540.0f, 0.0f}, {540.0f, 960.0f}},   // bottom-right
        {{-4.5f, 8.0f}, {0.0f, 960.0f}, {0.0f, 0.0f}},       // top-left
        {{4.5f, 8.0f}, {540.0f, 960.0f}, {540.0f, 0.0f}},    // top-right
        {{0.0f, 0.0f}, {270.0f, 480.0f}, {270.0f, 480.0f}},  // centre
        {{1.0f, 2.0f}, {330.0f, 600.0f}, {330.0f, 360.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.world.x << "," << c.world.y);
        const Vec2 s = cam.worldToScreen(c.world);
        const Vec2 p = cam.worldToPixel(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3f);
    }
}

TEST(Camera2DTest, ConversionsRoundTripWithMovedCamera) {
    rf::Camera2D cam(6.5f, {1.25f, -3.0f}, {720.0f, 1280.0f});
    // Two of these points lie far outside the view, about 6.5 units either side of the camera's
    // height. The conversions must not clamp to the viewport, or the trip back would return a
    // different point.
    for (const Vec2 w : {Vec2{0.0f, 0.0f}, Vec2{-3.7f, 9.1f}, Vec2{12.0f, -40.0f}, Vec2{1.25f, -3.0f}}) {
        const Vec2 a = cam.screenToWorld(cam.worldToScreen(w));
        const Vec2 b = cam.pixelToWorld(cam.worldToPixel(w));
        EXPECT_NEAR(a.x, w.x, 1e-4f);
        EXPECT_NEAR(a.y, w.y, 1e-4f);
        EXPECT_NEAR(b.x, w.x, 1e-4f);
        EXPECT_NEAR(b.y, w.y, 1e-4f);
    }
    // The camera position is what sits in the middle of the viewport.
    const Vec2 mid = cam.screenToWorld({360.0f, 640.0f});
    // (360, 640) is half of the 720 by 1280 viewport, so it must map back to the position given to
    // the constructor.
    EXPECT_NEAR(mid.x, 1.25f, 1e-5f);
    EXPECT_NEAR(mid.y, -3.0f, 1e-5f);
    // Screen y grows up, pixel y grows down.
    EXPECT_GT(cam.worldToScreen({0.0f, 1.0f}).y, cam.worldToScreen({0.0f, 0.0f}).y);
    EXPECT_LT(cam.worldToPixel({0.0f, 1.0f}).y, cam.worldToPixel({0.0f, 0.0f}).y);
}

TEST(Camera2DTest, DegenerateSizesStayFinite) {
    // A zero size, an empty viewport and then a NaN size would each lead to a division by zero or
    // spread NaN through the conversions. The camera must hold a size above zero and a viewport at
    // least one pixel wide whatever it is given.
    rf::Camera2D cam(0.0f, {}, {0.0f, -5.0f});
    cam.setOrthographicSize(std::nanf(""));
    const Vec2 w = cam.screenToWorld({10.0f, 10.0f});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
    EXPECT_GT(cam.orthographicSize(), 0.0f);
    EXPECT_GE(cam.viewportSize().x, 1.0f);
}

// ---------------------------------------------------------------- sprite images

struct CoverageCase {
    // Sample points need to be clearly inside or outside the shape: opaque ones must exceed 0.9
    // alpha and transparent ones stay under 0.1. A point on the soft edge fits neither list.
    SpriteShape shape;
    std::vector<Vec2> opaque;  // (u, v) in the cell, origin bottom-left
    std::vector<Vec2> transparent;
};

// Takes a SpriteId, to which a plain SpriteShape converts on the call, and copies the name into a
// string for use in failure messages.
std::string label(SpriteId id) { return std::string(id.name()); }

TEST(SpriteImageTest, ShapesCoverWhereExpected) {
    // Star: an inner (concave) vertex sits between two points; sample just outside it.
    const auto starNotch = [](int k, float r) {
        // The star's points are 72 degrees apart starting at 90, so the notches lie 36 degrees
        // further on, and the star's centre is 0.05 below the middle of the cell. For k = 0 and r
        // = 0.75 the angle is 126 degrees and the sample is about (0.28, 0.75).
        const float a = (90.0f + 36.0f + 72.0f * float(k)) * 3.14159265f / 180.0f;
        return Vec2{0.5f + 0.5f * r * std::cos(a), 0.5f - 0.05f + 0.5f * r * std::sin(a)};
    };
    // For the right triangles the long side is a diagonal of the cell. In the bottom-left one it
    // is u + v = 1, so (0.55, 0.55), with a sum of 1.1, lies just past it and catches a triangle
    // that is slightly too large.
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
        // At 128 pixels, 0.01 of the cell is about 1.3 pixels, so the outermost samples test the
        // shape close to the cell border while the edge ramp stays narrow.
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
        // The image holds one packed value per pixel with no padding between rows. Code here that
        // turns an index into x and y relies on that.
        ASSERT_EQ(img.rgba.size(), std::size_t(img.w) * std::size_t(img.h)) << label(id);
        int opaque = 0, partial = 0;
        bool allWhite = true;
        for (const std::uint32_t p : img.rgba) {
            const Rgba c = unpack(p);
            // Fully transparent pixels have to be white too. Filtering a scaled sprite mixes
            // neighbouring colours, and black hidden under zero alpha could show as a dark fringe
            // around a tinted shape.
            allWhite = allWhite && c.r == 255 && c.g == 255 && c.b == 255;
            // Alpha above 240 counts as solid, 16 to 240 as part of a soft edge, and 15 or less as
            // empty.
            if (c.a > 240) ++opaque;
            if (c.a > 15 && c.a <= 240) ++partial;
        }
        EXPECT_TRUE(allWhite) << label(id) << " must be white so it can be tinted";
        EXPECT_GT(partial, 0) << label(id) << " has hard edges";
        if (id == SpriteId(SpriteShape::Glow)) continue;  // all falloff, checked below
        // A square 96-pixel image has 9216 pixels, so more than 230 of them must be solid. The
        // limit is low enough for thin shapes and still catches one that was barely drawn.
        EXPECT_GT(opaque, img.w * img.h / 40) << label(id) << " is almost empty";
    }
}

TEST(SpriteImageTest, GlowFadesFromTheCentreToNothingAtTheRim) {
    const rf::Image img = rf::generateSprite(SpriteShape::Glow, 128);
    // Starts above any possible alpha so that the first comparison passes.
    float previous = 2.0f;
    for (int x = 64; x < 128; x += 4) {  // centre to the right rim
        const float a = float(pixel(img, x, 64).a) / 255.0f;
        EXPECT_LE(a, previous) << x;
        previous = a;
    }
    EXPECT_GT(img.alphaUv(0.5f, 0.5f), 0.95f);
    // The loop stops at x = 124, so the last column is checked here. Alpha must be exactly 0
    // there, or the square outline of the image would show around the glow.
    EXPECT_EQ(pixel(img, 127, 64).a, 0);
    EXPECT_EQ(pixel(img, 0, 0).a, 0);
}

TEST(SpriteImageTest, CircleEdgeRampIsAboutTwoPixels) {
    // The limits are the same for all three sizes because the soft edge is a fixed number of
    // pixels wide, not a share of the image. A ramp that grew with the sprite would pass at 32 and
    // fail at 256.
    for (const int size : {32, 128, 256}) {
        const rf::Image img = rf::generateSprite(SpriteShape::Circle, size);
        const int row = size / 2;
        int partial = 0;
        // The middle row crosses the left edge almost at a right angle, so the number of partly
        // covered pixels is the width of the ramp itself.
        for (int x = 0; x < size / 2; ++x) {  // one crossing, left edge to centre
            const int a = pixel(img, x, row).a;
            if (a > 10 && a < 245) ++partial;
        }
        EXPECT_GE(partial, 1) << size;
        EXPECT_LE(partial, 3) << size;
    }
}

TEST(SpriteImageTest, CapsuleIsTwiceAsWideWithRoundEnds) {
    const SpriteId capsule = SpriteShape::Capsule;
    EXPECT_FLOAT_EQ(capsule.aspect(), 2.0f);
    // The size argument sets the width, and the height follows from the aspect: 128 / 2 = 64.
    const rf::Image img = rf::generateSprite(capsule, 128);
    EXPECT_EQ(img.w, 128);
    EXPECT_EQ(img.h, 64);
    EXPECT_GT(img.alphaUv(0.5f, 0.5f), 0.9f);
    EXPECT_GT(img.alphaUv(0.03f, 0.5f), 0.5f);
    EXPECT_LT(img.alphaUv(0.02f, 0.05f), 0.1f);  // rounded, not square, ends
}

TEST(SpriteImageTest, BallSkinsAreNamedDistinctAndRound) {
    const auto& names = rf::ballSkinNames();
    ASSERT_GE(names.size(), 12u);
    EXPECT_EQ(names.front(), "Default");
    // Identical pixel data collapses to one entry in the set, so its size equals the number of
    // names only when all the skins differ.
    std::set<std::vector<std::uint32_t>> looks;
    for (const std::string_view name : names) {
        const auto id = SpriteId::ballSkin(name);
        // The lookup returns an optional, and the fatal check has to come before the dereferences
        // below.
        ASSERT_TRUE(id.has_value()) << name;
        EXPECT_TRUE(id->isBallSkin());
        EXPECT_EQ(id->name(), name);
        const rf::Image img = rf::generateSprite(*id, 64);
        EXPECT_LT(img.alphaUv(0.02f, 0.02f), 0.05f) << name;
        EXPECT_LT(img.alphaUv(0.98f, 0.98f), 0.05f) << name;
        EXPECT_GT(img.alphaUv(0.5f, 0.5f), 0.95f) << name;
        looks.insert(img.rgba);
    }
    EXPECT_EQ(looks.size(), names.size()) << "two skins look exactly alike";
    // Testing the smallest of the three channels requires all of them to be bright, which rules
    // out a strongly coloured centre.
    const Rgba centre = unpack(rf::generateSprite(*SpriteId::ballSkin("Default"), 64).atUv(0.5f, 0.5f));
    EXPECT_GT(std::min({centre.r, centre.g, centre.b}), 200) << "the default ball is white";
    // Names are matched exactly.
    EXPECT_FALSE(SpriteId::ballSkin("default").has_value());
    // An empty name gives no result instead of falling back to the default skin, so callers have
    // to choose a fallback themselves.
    EXPECT_FALSE(SpriteId::ballSkin("").has_value());
}

TEST(SpriteImageTest, NamesResolveBackToTheSameSprite) {
    for (const SpriteId id : rf::allShapeSprites()) {
        const auto back = SpriteId::byName(id.name());
        ASSERT_TRUE(back.has_value()) << label(id);
        EXPECT_EQ(*back, id);
        EXPECT_FALSE(id.isBallSkin());
    }
    // The general lookup covers ball skins as well as shapes and must return an id equal to the
    // one from the skin lookup.
    EXPECT_EQ(SpriteId::byName("Striped"), SpriteId::ballSkin("Striped"));
    EXPECT_FALSE(SpriteId::byName("circle").has_value());
}

TEST(SpriteCatalogueTest, LevelsAreCachedPowersOfTwo) {
    struct Case {
        float px;
        int level;
    };
    // The level is the smallest power of two that is at least the requested size, held between 16
    // and 512. So 17 gives 32, 48 gives 64, 300 gives 512, and 5000 is capped at 512.
    for (const Case c : {Case{0.0f, 16}, Case{16.0f, 16}, Case{17.0f, 32}, Case{48.0f, 64}, Case{96.0f, 128},
                         Case{300.0f, 512}, Case{5000.0f, 512}}) {
        EXPECT_EQ(rf::SpriteCatalogue::levelFor(c.px), c.level) << c.px;
    }
    rf::SpriteCatalogue cat;
    // Sizes 64 and 60 share level 64, so the second request must return the very same object and
    // the generated count stays at 1. Size 200 needs level 256 and raises it to 2.
    const rf::Image& a = cat.image(SpriteShape::Star, 64);
    const rf::Image& b = cat.image(SpriteShape::Star, 60);  // same level
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(cat.generatedCount(), 1u);
    EXPECT_EQ(a.w, 64);
    const rf::Image& c = cat.image(SpriteShape::Star, 200);
    EXPECT_EQ(c.w, 256);
    EXPECT_EQ(cat.generatedCount(), 2u);
}

// ---------------------------------------------------------------- painter on the headless target

class PainterTest : public testing::Test {
  protected:
    // The painter draws through the target's renderer, so the target has to exist first, and the
    // fatal check stops the setup before a null one is used. Each test starts from a cleared
    // surface.
    void SetUp() override {
        target_ = rf::SurfaceTarget::create(200, 200);
        ASSERT_NE(target_, nullptr);
        painter_ = std::make_unique<rf::Painter>(target_->renderer());
        painter_->clear(kBackground);
    }
    rf::Image read() const { return rf::readPixels(target_->renderer()); }

    // Opaque black makes the brightness of a pixel a direct measure of what was drawn over it.
    static constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};
    // Declared before the painter so that it is destroyed after it; the painter then never
    // outlives the renderer it was given.
    std::unique_ptr<rf::SurfaceTarget> target_;
    std::unique_ptr<rf::Painter> painter_;
};

TEST_F(PainterTest, SpriteRotatesCounterClockwiseOnScreenAndMirrors) {
    // The bottom-left triangle turned a quarter counter-clockwise has its right angle bottom-right;
    // mirrored left-right it also has it bottom-right; turned clockwise it is top-left.
    struct Case {
        const char* what;
        Vec2 size;
        float rotation;
        Vec2 litUv, darkUv;  // cell fractions, origin bottom-left
    };
    // A negative width mirrors the sprite left to right. Positive angles turn counter-clockwise as
    // seen on screen, although pixel y grows downwards.
    const Case cases[] = {
        {"unturned", {100, 100}, 0.0f, {0.2f, 0.2f}, {0.8f, 0.8f}},
        {"quarter ccw", {100, 100}, 90.0f, {0.8f, 0.2f}, {0.2f, 0.8f}},
        {"quarter cw", {100, 100}, -90.0f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {"mirrored", {-100, 100}, 0.0f, {0.8f, 0.2f}, {0.2f, 0.8f}},
    };
    for (const Case& c : cases) {
        painter_->clear(kBackground);
        painter_->sprite(SpriteShape::RightTriangleBL, {100, 100}, c.size, c.rotation, {1, 1, 1, 1});
        const rf::Image img = read();
        // The 100-pixel sprite centred at (100, 100) spans 50 to 150. Cell fractions count from
        // the bottom and pixels from the top, so y is subtracted: (0.2, 0.2) becomes pixel (70,
        // 130).
        const auto at = [&](Vec2 uv) { return pixel(img, int(50 + uv.x * 100), int(150 - uv.y * 100)); };
        EXPECT_GT(brightness(at(c.litUv)), 200) << c.what;
        EXPECT_LT(brightness(at(c.darkUv)), 40) << c.what;
    }
}

TEST_F(PainterTest, TintMultipliesTheWhiteSprite) {
    // The two circles cover 60 to 140 and 10 to 50, so they do not mix. Green at 0.5 comes out
    // near 128 through the tint, while the second circle's full blue reaches about 128 through its
    // half alpha over black.
    painter_->sprite(SpriteShape::Circle, {100, 100}, {80, 80}, 0.0f, {1.0f, 0.5f, 0.0f, 1.0f});
    painter_->sprite(SpriteShape::Circle, {30, 30}, {40, 40}, 0.0f, {0.0f, 0.0f, 1.0f, 0.5f});
    const rf::Image img = read();
    const Rgba c = pixel(img, 100, 100);
    EXPECT_GT(c.r, 245);
    EXPECT_NEAR(c.g, 128, 4);
    EXPECT_LT(c.b, 5);
    const Rgba half = pixel(img, 30, 30);  // half-transparent blue over black
    EXPECT_NEAR(half.b, 128, 6);
    EXPECT_LT(half.r + half.g, 6);
}

TEST_F(PainterTest, FilledSpritesShowOnlyTheirShare) {
    struct Case {
        rf::FillMode mode;
        float fill;
        std::vector<Vec2> lit, dark;  // pixels on a 100 px square centred at (100, 100)
    };
    // The square spans 50 to 150. A horizontal fill grows from the left, so 0.5 ends at x = 100. A
    // radial fill starts at the top and runs clockwise: 0.25 lights the upper right quarter, 0.5
    // the right half, and 0.75 everything but the upper left.
    const Case cases[] = {
        {rf::FillMode::Horizontal, 0.5f, {{60, 100}, {95, 60}, {95, 140}}, {{105, 100}, {140, 60}}},
        {rf::FillMode::Horizontal, 0.0f, {}, {{55, 100}, {100, 100}}},
        {rf::FillMode::Radial360, 0.25f, {{120, 80}, {140, 60}, {103, 55}}, {{80, 80}, {80, 120}, {120, 120}}},
        {rf::FillMode::Radial360, 0.5f, {{120, 80}, {120, 120}}, {{80, 80}, {80, 120}}},
        {rf::FillMode::Radial360, 0.75f, {{120, 80}, {120, 120}, {80, 120}}, {{80, 80}, {60, 60}}},
        {rf::FillMode::Radial360, 1.0f, {{80, 80}, {120, 120}}, {}},
    };
    for (const Case& c : cases) {
        painter_->clear(kBackground);
        painter_->spriteFilled(SpriteShape::Square, {100, 100}, {100, 100}, 0.0f, {1, 1, 1, 1}, c.fill, c.mode);
        const rf::Image img = read();
        for (const Vec2 p : c.lit)
            EXPECT_GT(brightness(pixel(img, int(p.x), int(p.y))), 200)
                << int(c.mode) << " " << c.fill << " at " << p.x << "," << p.y;
        for (const Vec2 p : c.dark)
            EXPECT_LT(brightness(pixel(img, int(p.x), int(p.y))), 40)
                << int(c.mode) << " " << c.fill << " at " << p.x << "," << p.y;
    }
}

TEST_F(PainterTest, RoundedRectKeepsItsCornerRadiusAtAnySize) {
    struct Case {
        Vec2 size;
        float radius;
    };
    // The shapes are wide, tall and square, so a corner stretched along with the rectangle would
    // show. The last one asks for a radius of 100 on a 40-pixel square.
    for (const Case c : {Case{{180, 40}, 12}, Case{{60, 180}, 12}, Case{{100, 100}, 30}, Case{{40, 40}, 100}}) {
        painter_->clear(kBackground);
        painter_->roundedRect({100, 100}, c.size, c.radius, {1, 1, 1, 1});
        const rf::Image img = read();
        // Applies the limit expected of the painter: a radius cannot exceed half the shorter side.
        // A radius of 100 on a 40 by 40 rectangle becomes 20, which makes it a circle.
        const float r = std::min(c.radius, std::min(c.size.x, c.size.y) * 0.5f);
        const int left = int(100 - c.size.x / 2), top = int(100 - c.size.y / 2);
        // The right border is exclusive, so the last covered column is one less: a width of 180
        // ends at 190 and its last column is 189.
        const int right = int(100 + c.size.x / 2) - 1;
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " r" << c.radius);
        EXPECT_GT(brightness(pixel(img, 100, 100)), 250);
        // Along the straight part of an edge the fill reaches the border...
        EXPECT_GT(brightness(pixel(img, 100, top + 1)), 200);
        EXPECT_GT(brightness(pixel(img, left + 1, 100)), 200);
        // ...but the corner pixel is cut away by the radius, the same at any stretch.
        const int inset = int(r * 0.2f);
        // On the diagonal a rounded corner begins about 0.29 r in from both sides, because r * (1
        // - 1 / sqrt 2) is cut away. A point 0.2 r in is therefore still outside. For r = 12 that
        // is 2 pixels in, with the curve starting at about 3.5.
        EXPECT_LT(brightness(pixel(img, left + inset, top + inset)), 60);
        EXPECT_LT(brightness(pixel(img, right - inset, top + inset)), 60);
        // Anti-aliased: some border pixels are partly covered.
        int partial = 0;
        // Scans a row 0.3 r below the top, where the left border is still curved, and looks for
        // pixels that are neither background nor full white.
        for (int x = left - 2; x <= left + int(r) + 2; ++x) {
            const int b = brightness(pixel(img, x, top + int(r * 0.3f)));
            if (b > 20 && b < 235) ++partial;
        }
        EXPECT_GT(partial, 0);
    }
}

TEST_F(PainterTest, LinesHaveWidthAndOptionalRoundCaps) {
    // A width of 20 reaches 10 pixels to each side, so this line covers y from 50 to 70. The
    // checks at 52 and 46 lie just inside and just outside that band.
    painter_->line({40, 60}, {160, 60}, 20.0f, {1, 1, 1, 1}, false);
    painter_->line({40, 140}, {160, 140}, 20.0f, {1, 1, 1, 1}, true);
    painter_->line({100, 10}, {100, 40}, 0.5f, {1, 1, 1, 1}, false);   // hairline stays visible
    painter_->line({170, 100}, {170, 100}, 8.0f, {1, 1, 1, 1}, true);  // a dot
    const rf::Image img = read();
    EXPECT_GT(brightness(pixel(img, 100, 60)), 250);
    EXPECT_GT(brightness(pixel(img, 100, 52)), 250);
    EXPECT_LT(brightness(pixel(img, 100, 46)), 10);
    EXPECT_LT(brightness(pixel(img, 35, 60)), 10);    // a flat end stops at the end point
    EXPECT_GT(brightness(pixel(img, 33, 140)), 200);  // a round cap reaches past it
    // (31, 131) is 9 pixels left of and 9 above the end point (40, 140). That is about 12.7 away
    // and outside the cap's radius of 10, but a square end would cover it.
    EXPECT_LT(brightness(pixel(img, 31, 131)), 10);   // ...and is round, not square
    EXPECT_GT(brightness(pixel(img, 170, 100)), 200);
    int hair = 0;
    // A line this thin may fall on one pixel column or be shared between two, so the brightest of
    // five columns is taken. It must be visible but dimmer than a full-strength line, because its
    // width is under a pixel.
    for (int x = 98; x <= 102; ++x) hair = std::max(hair, brightness(pixel(img, x, 25)));
    EXPECT_GT(hair, 40);
    EXPECT_LT(hair, 200);
}

TEST_F(PainterTest, UprightSpritesAreMadeOnceAtTheirDrawnSize) {
    // Turned sprites scale a level texture; upright ones come from the atlas at their drawn size.
    for (int i = 1; i < 5; ++i)
        painter_->sprite(SpriteShape::Star, {100, 100}, {60, 60}, float(i) * 10.0f, {1, 1, 1, 1});
    // The angles run from 10 to 40 degrees, so none of the four draws is upright. They share one
    // level texture and leave the atlas empty.
    EXPECT_EQ(painter_->spriteTextureCount(), 1u);
    EXPECT_EQ(painter_->atlasEntryCount(), 0u);
    for (int i = 0; i < 3; ++i)
        painter_->sprite(SpriteShape::Star, {100.0f + float(i) * 0.3f, 100}, {60.4f, 60}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(painter_->atlasEntryCount(), 1u) << "the same drawn size is one entry wherever it is drawn";
    EXPECT_EQ(painter_->spriteTextureCount(), 2u) << "the level texture and one atlas page";
    // A new size and a new sprite each need an entry of their own, which takes the count from 1 to
    // 3. Both fit on the existing page, so the texture count does not move.
    painter_->sprite(SpriteShape::Star, {100, 100}, {62, 62}, 0.0f, {1, 1, 1, 1});
    painter_->sprite(*SpriteId::ballSkin("Eye"), {100, 100}, {60, 60}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(painter_->atlasEntryCount(), 3u);
    EXPECT_EQ(painter_->spriteTextureCount(), 2u);
    painter_->sprite(SpriteShape::Star, {100, 100}, {300, 300}, 0.0f, {1, 1, 1, 1});  // too big for the atlas
    EXPECT_EQ(painter_->atlasEntryCount(), 3u);
    // The large sprite bypasses the atlas and needs a level texture of its own, because the one
    // made for the 60-pixel star is smaller. The entry count stays at 3.
    EXPECT_EQ(painter_->spriteTextureCount(), 3u);
}

/// Sprites of every kind of placement: tinted, faded, between pixels, partly off the target.
void drawSpriteSet(rf::Painter& p) {
    // The set holds no random values, so two calls must give the same pixels. The thirty balls at
    // the end are 18 wide and only 2.7 apart, so they overlap and a changed drawing order would
    // show.
    p.sprite(SpriteShape::Circle, {40.3f, 40.7f}, {31.6f, 31.6f}, 0.0f, {1, 1, 1, 1});
    p.sprite(SpriteShape::Star, {120, 60}, {64, 64}, 0.0f, {1.0f, 0.5f, 0.2f, 1.0f});
    p.sprite(*SpriteId::ballSkin("Eye"), {60.5f, 140.25f}, {45, 45}, 0.0f, {1, 1, 1, 0.6f});
    p.sprite(SpriteShape::RoundedSquare, {190, 190}, {40, 40}, 0.0f, {0.3f, 0.9f, 0.4f, 1.0f});
    // Centred at x = -5 with a width of 60, this spans -35 to 25, so more than half of it falls
    // off the left side and has to be clipped the same way in both runs.
    p.sprite(SpriteShape::Capsule, {-5, 100}, {60, 30}, 0.0f, {1, 1, 1, 1});
    for (int i = 0; i < 30; ++i)
        p.sprite(*SpriteId::ballSkin("Default"), {100.0f + float(i) * 2.7f, 120.0f + float(i % 7) * 3.1f}, {18, 18},
                 0.0f, {1, 1, 1, 1});
}

TEST_F(PainterTest, ABatchOfSpritesLooksExactlyLikeSpritesDrawnOneByOne) {
    drawSpriteSet(*painter_);
    const rf::Image single = read();
    painter_->clear(kBackground);
    {
        // Sprites drawn while this object lives may be queued. The enclosing block ends it, which
        // sends what is left, so the pixels have to be read after the closing brace.
        const rf::Painter::Batch batch(*painter_);
        drawSpriteSet(*painter_);
        painter_->roundedRect({20, 180}, {30, 20}, 4.0f, {1, 0, 0, 1});  // other drawing sends the queue first
        // Opening a batch inside another must be allowed and must keep the drawing order. The blue
        // circle drawn through it has to end up over the red rectangle.
        const rf::Painter::Batch nested(*painter_);
        painter_->sprite(SpriteShape::Circle, {20, 180}, {16, 16}, 0.0f, {0, 0, 1, 1});  // lands on top
    }
    const rf::Image batched = read();
    ASSERT_EQ(single.rgba.size(), batched.rgba.size());
    int differing = 0;
    for (std::size_t i = 0; i < single.rgba.size(); ++i) {
        const int x = int(i % 200), y = int(i / 200);
        // The rectangle is 30 by 20 around (20, 180), covering x from 5 to 35 and y from 170 to
        // 190. The skipped area adds 5 pixels on each side for soft edges.
        if (x <= 40 && y >= 165 && y <= 195) continue;  // the part drawn only in the batch
        if (single.rgba[i] != batched.rgba[i]) {
            // Reports the first five places and goes on counting, so a wholly wrong picture does
            // not flood the output with 40000 messages.
            if (differing < 5) ADD_FAILURE() << "at " << x << ", " << y;
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    const Rgba top = pixel(batched, 20, 180);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, 60);
}

TEST_F(PainterTest, AFullAtlasStartsOverAndStillDrawsTheRightPicture) {
    // Sprites big enough that sixteen fill a page: more than every page holds.
    const int count = rf::Painter::kAtlasMaxPages * 16 + 10;
    for (int i = 0; i < count; ++i) {
        painter_->clear(kBackground);
        // The shape changes with each step and the side shrinks by 2 after each full round of
        // shapes. No pair of shape and size repeats, so each draw needs a new atlas entry.
        const float side = float(rf::Painter::kAtlasMaxEntrySide - 2 * (i / rf::kSpriteShapeCount));
        painter_->sprite(SpriteShape(i % rf::kSpriteShapeCount), {100, 100}, {side, side}, 0.0f, {1, 1, 1, 1});
    }
    // Fewer entries than sprites drawn shows that earlier ones were dropped. A texture count equal
    // to the page limit shows that the atlas did not grow past it and that no draw fell back to a
    // level texture.
    EXPECT_LT(painter_->atlasEntryCount(), std::size_t(count));
    EXPECT_EQ(painter_->spriteTextureCount(), std::size_t(rf::Painter::kAtlasMaxPages));
    painter_->clear(kBackground);
    painter_->sprite(SpriteShape::Star, {100, 100}, {90, 90}, 0.0f, {1, 1, 1, 1});
    const rf::Image afterReset = read();
    // A second painter on the same renderer starts with an empty atlas, so its picture serves as
    // the reference. Stale positions kept after the reset would make the two differ.
    rf::Painter fresh(target_->renderer());
    fresh.clear(kBackground);
    fresh.sprite(SpriteShape::Star, {100, 100}, {90, 90}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(read().rgba, afterReset.rgba);
}

TEST_F(PainterTest, CachedPictureLooksLikeDirectDrawingAndIsPaintedOnce) {
    // Four translucent layers growing from 80 by 50 to 98 by 68 lie over one another, so the
    // result depends on how alpha accumulates. That is where drawing through an intermediate
    // picture can go wrong.
    const auto paint = [](rf::Painter& p, Vec2 at) {
        for (int i = 0; i < 4; ++i)
            p.roundedRect(at, {80.0f + float(i) * 6.0f, 50.0f + float(i) * 6.0f}, 12.0f, {0.1f, 0.1f, 0.3f, 0.3f});
    };
    paint(*painter_, {100.4f, 100.6f});
    const rf::Image direct = read();
    int painted = 0;
    for (int frame = 0; frame < 3; ++frame) {
        painter_->clear(kBackground);
        // The picture is stored under key 42 and placed at (40, 55) with a size of 120 by 90. The
        // callback draws relative to the picture's own corner, which is why it subtracts 40 and
        // 55. The largest layer then spans about 11 to 109 across and 12 to 80 down, so nothing is
        // cut off.
        ASSERT_TRUE(painter_->cachedPicture(42, {40, 55, 120, 90}, {0.1f, 0.1f, 0.3f, 0.0f}, [&](rf::Painter& p) {
            ++painted;
            paint(p, {100.4f - 40.0f, 100.6f - 55.0f});
        }));
    }
    // The second and third frames must reuse the stored picture; a count above 1 would mean the
    // key was not recognised.
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(painter_->cachedPictureCount(), 1u);
    const rf::Image cached = read();
    int worst = 0;
    for (std::size_t i = 0; i < direct.rgba.size(); ++i) {
        const Rgba a = unpack(direct.rgba[i]), b = unpack(cached.rgba[i]);
        // Keeps the largest difference in any colour channel over the whole image. A difference of
        // up to 4 in 255 is accepted, since blending into a picture and then onto the target
        // rounds more often than drawing directly.
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    EXPECT_LE(worst, 4) << "the soft layers blend the same way in the picture";
    // Clearing is what advances the painter's frame count here. The loop clears kKeepPictureFrames
    // + 2 times without showing the picture, which takes it past the keep limit.
    for (std::uint64_t i = 0; i <= rf::Painter::kKeepPictureFrames + 1; ++i) painter_->clear(kBackground);
    EXPECT_EQ(painter_->cachedPictureCount(), 0u) << "a picture nobody shows is freed";
}

TEST_F(PainterTest, NonsenseInputDrawsNothing) {
    // Comparisons such as size <= 0 are false for NaN, so a plain range check would let it through
    // to the drawing code. It is tried here as a position, a size, an end point and a fill share.
    const float nan = std::nanf("");
    painter_->sprite(SpriteShape::Circle, {nan, 100}, {50, 50}, 0.0f, {1, 1, 1, 1});
    painter_->sprite(SpriteShape::Circle, {100, 100}, {0, 50}, 0.0f, {1, 1, 1, 1});
    painter_->roundedRect({100, 100}, {nan, 20}, 5.0f, {1, 1, 1, 1});
    painter_->line({10, 10}, {nan, 10}, 4.0f, {1, 1, 1, 1});
    painter_->spriteFilled(SpriteShape::Square, {100, 100}, {50, 50}, 0.0f, {1, 1, 1, 1}, nan, rf::FillMode::Radial360);
    // Two points enclose no area, so the polygon must be refused instead of being handed on as a
    // shape.
    painter_->convexPolygon({{10, 10}, {20, 20}}, {1, 1, 1, 1});
    const rf::Image img = read();
    for (const std::uint32_t p : img.rgba) ASSERT_EQ(brightness(unpack(p)), 0);
}

// ---------------------------------------------------------------- text

class TextTest : public PainterTest {
  protected:
    // Builds the text system on top of the painter setup. Skipping here keeps the test bodies from
    // running on a machine without the fonts, where each label would come out empty.
    void SetUp() override {
        PainterTest::SetUp();
        text_ = std::make_unique<rf::TextSystem>();
        if (!text_->available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    }
    void TearDown() override {
        // The order has to be forced. Members of a derived class are destroyed before those of its
        // base, so without this text_ would go before the inherited painter_.
        painter_.reset();  // textures go before the fonts and the renderer
        text_.reset();
    }
    std::unique_ptr<rf::TextSystem> text_;
};

TEST_F(TextTest, LabelRendersAgainOnlyWhenItsContentChanges) {
    rf::CachedText label("12", 30.0f);
    rf::CachedText twin("12", 30.0f);
    // The two labels differ in position and colour, which are applied when drawing and are not
    // part of the rendered text. That is why one render can serve both.
    const auto frame = [&] {
        painter_->clear(kBackground);
        label.draw(*painter_, {100, 100}, {}, {1, 1, 1, 1});
        twin.draw(*painter_, {100, 150}, {}, {1, 0, 0, 1});
    };
    // Counting from a baseline keeps the checks independent of any renders made earlier.
    const std::size_t before = text_->renderCount();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(text_->renderCount(), before + 1) << "same text in two labels shares one render";

    // set reports whether anything changed. Passing the current values gives false and must not
    // cause a new render in the next frame.
    EXPECT_FALSE(label.set("12", 30.0f, false));
    frame();
    EXPECT_EQ(text_->renderCount(), before + 1);

    struct Step {
        const char* text;
        float size;
        bool bold;
    };
    std::size_t expected = before + 1;
    // Each step changes one property from the step before: the text, then the size, then the
    // weight. All three must therefore count when deciding whether an existing render still fits.
    for (const Step s : {Step{"13", 30.0f, false}, Step{"13", 40.0f, false}, Step{"13", 40.0f, true}}) {
        EXPECT_TRUE(label.set(s.text, s.size, s.bold));
        frame();
        frame();
        // Two frames were drawn since the change but the expected count goes up by one, so the
        // second frame must have reused the render. The twin label still shows 12 and adds
        // nothing.
        EXPECT_EQ(text_->renderCount(), ++expected) << s.text << " " << s.size << " " << s.bold;
    }
}

TEST_F(TextTest, MeasureMatchesTheRenderedBlock) {
    for (const char* s : {"Score", "Best 1024", "Two\nlines", "A\nthree\nline label"}) {
        for (const bool bold : {false, true}) {
            const rf::CachedText label(s, 28.0f, bold);
            const Vec2 m = label.measure();
            // Fetches the texture itself with the same text, size and weight, so the measured size
            // is checked against real pixels and not against a second calculation. Layout code
            // depends on the two being equal.
            const rf::TextTexture* t = painter_->textCache().get(s, 28, bold, rf::HAlign::Centre);
            ASSERT_NE(t, nullptr) << s;
            EXPECT_EQ(int(m.x), t->w) << s;
            EXPECT_EQ(int(m.y), t->h) << s;
        }
    }
    const Vec2 one = rf::CachedText("Line", 28.0f).measure();
    const Vec2 two = rf::CachedText("Line\nLine", 28.0f).measure();
    // A block is as wide as its widest line, so repeating the line leaves the width alone. The
    // height must come close to doubling; 1.8 leaves room for differences in line spacing.
    EXPECT_FLOAT_EQ(one.x, two.x);
    EXPECT_GT(two.y, one.y * 1.8f);
}

TEST_F(TextTest, AlignmentPlacesTheBlockAroundTheAnchor) {
    struct Case {
        rf::HAlign h;
        rf::VAlign v;
        bool left, right, above, below;  // where ink is allowed relative to the anchor
    };
    const Case cases[] = {
        {rf::HAlign::Left, rf::VAlign::Top, false, true, false, true},
        {rf::HAlign::Right, rf::VAlign::Bottom, true, false, true, false},
        {rf::HAlign::Centre, rf::VAlign::Middle, true, true, true, true},
        {rf::HAlign::Right, rf::VAlign::Top, true, false, false, true},
    };
    const Vec2 anchor{100, 100};
    for (const Case& c : cases) {
        painter_->clear(kBackground);
        painter_->text("Wg\n88", 26.0f, anchor, {c.h, c.v}, {1, 1, 1, 1});
        const rf::Image img = read();
        bool inkLeft = false, inkRight = false, inkAbove = false, inkBelow = false, any = false;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                // Skips the background and the faint pixels of soft edges, which could otherwise
                // count as ink just across the anchor.
                if (brightness(pixel(img, x, y)) < 100) continue;
                any = true;
                // One pixel of slack on either side of the anchor allows for rounding of the
                // block's position.
                inkLeft |= x < anchor.x - 1;
                inkRight |= x > anchor.x + 1;
                inkAbove |= y < anchor.y - 1;
                inkBelow |= y > anchor.y + 1;
            }
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        ASSERT_TRUE(any);
        // Equality works both ways: ink must appear on the sides marked true and must be absent
        // from those marked false. Centred text therefore has to reach both sides.
        EXPECT_EQ(inkLeft, c.left);
        EXPECT_EQ(inkRight, c.right);
        EXPECT_EQ(inkAbove, c.above);
        EXPECT_EQ(inkBelow, c.below);
    }
}

TEST_F(TextTest, UnusedLabelsAreFreedAfterAWhile) {
    painter_->text("gone soon", 20.0f, {100, 100}, {}, {1, 1, 1, 1});
    painter_->text("", 20.0f, {100, 100}, {}, {1, 1, 1, 1});
    // The empty string must not create an entry, so the one entry counted here belongs to the
    // first label.
    EXPECT_EQ(painter_->textCache().size(), 1u);
    // Clears kKeepFrames + 1 times but draws the label only in the first ten rounds. Its age has
    // to count from the last use, so it is still kept after this loop, and the 20 further clears
    // below take it past the limit.
    for (std::uint64_t i = 0; i <= rf::TextCache::kKeepFrames; ++i) {
        painter_->clear(kBackground);
        if (i < 10) painter_->text("gone soon", 20.0f, {100, 100}, {}, {1, 1, 1, 1});
    }
    EXPECT_EQ(painter_->textCache().size(), 1u) << "still within the keep window";
    for (int i = 0; i < 20; ++i) painter_->clear(kBackground);
    EXPECT_EQ(painter_->textCache().size(), 0u);
}

TEST_F(PainterTest, TextWithoutATextSystemDrawsNothing) {
    // This uses the painter fixture, which creates no text system. The fatal check makes sure that
    // none is left active from elsewhere, since that would make the result meaningless.
    ASSERT_EQ(rf::TextSystem::active(), nullptr);
    painter_->text("hello", 30.0f, {100, 100}, {}, {1, 1, 1, 1});
    EXPECT_EQ(rf::CachedText("hello").measure(), Vec2{});
    const rf::Image img = read();
    for (const std::uint32_t p : img.rgba) ASSERT_EQ(brightness(unpack(p)), 0);
}

// ---------------------------------------------------------------- screenshots

class ScreenshotTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name go into the directory name, so parallel runs and
        // different tests do not overwrite or delete each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("rowfall_render_" + std::to_string(::getpid()) + "_" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, HeadlessRedCircleSurvivesAPngRoundTrip) {
    auto target = rf::SurfaceTarget::create(120, 90);
    ASSERT_NE(target, nullptr);
    {
        // The painter lives only inside this block, so everything it drew must have reached the
        // target before the file is saved, and its textures are released while the renderer still
        // exists.
        rf::Painter painter(target->renderer());
        painter.clear(Color::hex(0x1B1E2B));
        painter.sprite(SpriteShape::Circle, {60, 45}, {60, 60}, 0.0f, {1, 0, 0, 1});
    }
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(rf::savePng(target->renderer(), path));
    // A successful save must not leave its temporary file beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader picks a pixel format to suit the file. Converting to RGBA8888 gives the packed
    // layout that unpack expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 120);
    EXPECT_EQ(rgba->h, 90);
    const auto at = [&](int x, int y) {
        // pitch is the length of a row in bytes and can include padding, so it is divided by the 4
        // bytes of a pixel and used for the row offset instead of the width.
        return unpack(static_cast<const std::uint32_t*>(
            rgba->pixels)[std::size_t(y) * std::size_t(rgba->pitch / 4) + std::size_t(x)]);
    };
    // The colours are copied out here because the surface, and the memory that at reads from, is
    // freed on the next line.
    const Rgba centre = at(60, 45), corner = at(2, 2);
    SDL_FreeSurface(rgba);
    EXPECT_GT(centre.r, 245);
    EXPECT_LT(centre.g + centre.b, 10);
    // PNG is lossless, so the background must come back exactly as the three bytes of 0x1B1E2B.
    // The circle's centre is allowed a small tolerance.
    EXPECT_EQ(corner.r, 0x1B);
    EXPECT_EQ(corner.g, 0x1E);
    EXPECT_EQ(corner.b, 0x2B);
    EXPECT_EQ(corner.a, 255);
}

TEST_F(ScreenshotTest, BadTargetsAndPathsFailCleanly) {
    EXPECT_EQ(rf::SurfaceTarget::create(0, 100), nullptr);
    EXPECT_EQ(rf::SurfaceTarget::create(100, -1), nullptr);
    // One past the largest allowed side is refused even though the other side is small, so each
    // dimension is limited by itself and not just the area.
    EXPECT_EQ(rf::SurfaceTarget::create(rf::SurfaceTarget::kMaxSide + 1, 10), nullptr);
    auto target = rf::SurfaceTarget::create(16, 16);
    ASSERT_NE(target, nullptr);
    // The parent directory is never created. Saving has to report failure without making it and
    // without leaving a temporary file.
    const std::string path = (dir_ / "missing" / "shot.png").string();
    EXPECT_FALSE(rf::savePng(target->renderer(), path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A null renderer must be handled as a failed save, and as an empty image when reading, so a
    // caller whose target could not be created gets a result it can test for.
    EXPECT_FALSE(rf::savePng(nullptr, (dir_ / "x.png").string()));
    EXPECT_TRUE(rf::readPixels(nullptr).rgba.empty());
}

// Inherits the temporary directory and its removal, which gives the test a place to plant font
// files.
class FontFileTest : public ScreenshotTest {};

TEST_F(FontFileTest, BrokenOrHugeFontFilesAreSkippedForTheSystemOnes) {
    {
        // The planted files carry the names of the real fonts, so a search that goes by name finds
        // them first. One has the wrong content and the other is far too large.
        std::ofstream junk(dir_ / "DejaVuSans.ttf", std::ios::binary);
        junk << "this is not a font";
    }
    { std::ofstream huge(dir_ / "DejaVuSans-Bold.ttf", std::ios::binary); }
    std::filesystem::resize_file(dir_ / "DejaVuSans-Bold.ttf", 100u * 1024u * 1024u);  // sparse, never read
    ::setenv("ROWFALL_FONT_DIR", dir_.c_str(), 1);
    // The fonts are chosen during construction, while the environment variable points at the
    // planted files. It is removed straight afterwards so that later tests do not see it.
    rf::TextSystem text;
    ::unsetenv("ROWFALL_FONT_DIR");
    if (!text.available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    // Finding no trace of the temporary directory in the path shows that the search moved on past
    // the bad file. Regular and bold are checked separately because a different kind of bad file
    // stands in for each.
    EXPECT_EQ(text.fontPath(false).find(dir_.string()), std::string::npos) << text.fontPath(false);
    EXPECT_EQ(text.fontPath(true).find(dir_.string()), std::string::npos) << text.fontPath(true);
    EXPECT_GT(text.measure("ok", 20, true).x, 0.0f);
}

// ---------------------------------------------------------------- particles

TEST(ParticleBurstTest, LivesWithinItsLifetimeThenDiesOut) {
    rf::ParticleBurstSettings s;
    s.count = 24;
    rf::ParticleBurst burst;
    EXPECT_FALSE(burst.alive());
    burst.emit({1.0f, 2.0f}, Color::hex(0xFF4D5E), s, 7);
    ASSERT_TRUE(burst.alive());
    EXPECT_EQ(burst.particles().size(), 24u);
    float t = 0.0f;
    const float dt = 1.0f / 60.0f;
    // Stops before the step that would reach the shortest lifetime, so no particle may have died
    // yet, whatever lifetime it was given.
    while (t + dt < s.lifetimeMin) {
        burst.update(dt);
        t += dt;
    }
    EXPECT_EQ(burst.particles().size(), 24u) << "none dies before the shortest lifetime";
    for (const rf::Particle& p : burst.particles()) {
        EXPECT_GT(distance(p.position, Vec2{1.0f, 2.0f}), 0.1f) << "particles fly outwards";
        // By now each particle has used part of its life, so both the fade and the shrink factor
        // must have dropped below their full value of 1.
        EXPECT_LT(rf::ParticleBurst::alphaFactor(p.progress()), 1.0f);
        EXPECT_LT(rf::ParticleBurst::sizeFactor(p.progress(), s.endScale), 1.0f);
    }
    // Runs 0.05 seconds, three steps of 1/60, beyond the longest lifetime, so rounding in the
    // summed steps cannot leave a particle alive.
    while (t < s.lifetimeMax + 0.05f) {
        burst.update(dt);
        t += dt;
    }
    EXPECT_FALSE(burst.alive());
    EXPECT_TRUE(burst.particles().empty());
}

TEST(ParticleBurstTest, SeededAndFallingUnderGravity) {
    rf::ParticleBurstSettings s;
    s.count = 12;
    // Without drag, gravity is the one thing that changes a velocity, which allows the exact check
    // at the end of the test.
    s.drag = 0.0f;
    const auto run = [&](std::uint32_t seed) {
        rf::ParticleBurst b;
        b.emit({}, {1, 1, 1, 1}, s, seed);
        b.update(0.1f);
        b.update(-1.0f);          // ignored
        b.update(std::nanf(""));  // ignored
        std::vector<float> out;
        // Flattens each particle into x, y and age, so that two runs can be compared as plain
        // vectors.
        for (const rf::Particle& p : b.particles()) out.insert(out.end(), {p.position.x, p.position.y, p.age});
        return out;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
    // Ages sit at indices 2, 5, 8 and so on. Each must be 0.1, the one valid step; the negative
    // and NaN updates would have changed it had they been applied.
    for (std::size_t i = 2; i < run(3).size(); i += 3) EXPECT_FLOAT_EQ(run(3)[i], 0.1f);

    rf::ParticleBurst b;
    b.emit({}, {1, 1, 1, 1}, s, 9);
    float meanVy = 0.0f;
    for (const rf::Particle& p : b.particles()) meanVy += p.velocity.y;
    b.update(0.2f);
    float meanVyLater = 0.0f;
    for (const rf::Particle& p : b.particles()) meanVyLater += p.velocity.y;
    // The sums are taken before and after one step, so the random starting speeds cancel. Dividing
    // the difference by the count leaves the change per particle, gravity times 0.2 seconds.
    EXPECT_NEAR((meanVyLater - meanVy) / float(s.count), s.gravity.y * 0.2f, 1e-3f);
}

TEST(ParticleBurstTest, DrawsInItsColourThroughTheCamera) {
    auto target = rf::SurfaceTarget::create(100, 100);
    ASSERT_NE(target, nullptr);
    rf::Painter painter(target->renderer());
    painter.clear({0, 0, 0, 1});
    const rf::Camera2D cam(5.0f, {}, {100.0f, 100.0f});
    rf::ParticleBurstSettings s;
    // Setting both size limits to the same value removes the random size. The camera shows 10
    // units on 100 pixels, so a particle starts at no more than 8 pixels across, enough to count
    // green pixels.
    s.sizeMin = s.sizeMax = 0.8f;
    rf::ParticleBurst burst;
    burst.emit({0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, s, 5);
    burst.update(0.05f);
    burst.draw(painter, cam);
    const rf::Image img = rf::readPixels(target->renderer());
    int green = 0, other = 0;
    for (const std::uint32_t p : img.rgba) {
        const Rgba c = unpack(p);
        if (c.g > 100) ++green;
        // Any clear amount of red or blue would mean that the particle's colour was not used as
        // the tint. The limit of 40 ignores small rounding traces.
        if (c.r > 40 || c.b > 40) ++other;
    }
    EXPECT_GT(green, 50);
    EXPECT_EQ(other, 0);
}

// ---------------------------------------------------------------- the sprite sheet
// Writes every sprite, icon and ball skin, plus a few composed pieces, to one PNG so the look
// can be judged by eye. Runs only when $ROWFALL_SHOWCASE_PNG names the file to write.

TEST(RenderShowcase, WritesSpriteSheet) {
    const char* env = std::getenv("ROWFALL_SHOWCASE_PNG");
    // An empty variable counts as not set, because it could not name a file to write.
    if (!env || !*env) GTEST_SKIP() << "set ROWFALL_SHOWCASE_PNG to write the sprite sheet";
    constexpr int kCols = 8, kCell = 120, kWidth = kCols * kCell;
    const auto shapes = rf::allShapeSprites();
    const auto& skins = rf::ballSkinNames();
    // Adding kCols - 1 before dividing rounds up, so a partly filled last row gets its space: 9
    // shapes in 8 columns give (9 + 7) / 8 = 2 rows.
    const int shapeRows = (int(shapes.size()) + kCols - 1) / kCols;
    const int skinRows = (int(skins.size()) + kCols - 1) / kCols;
    // The heading takes 60 pixels, each row of cells 120, and a gap of 40 separates the grid from
    // the composed scene, which has 420 pixels to itself.
    const int sceneTop = 60 + (shapeRows + skinRows) * kCell + 40;
    const int height = sceneTop + 420;
    auto target = rf::SurfaceTarget::create(kWidth, height);
    ASSERT_NE(target, nullptr);
    // Created outside the block below so that it outlives the painter, whose cached text textures
    // have to go before the fonts and the renderer.
    rf::TextSystem text;
    {
        rf::Painter p(target->renderer());
        p.clear(Color::hex(0x161A2B));
        p.text("Rowfall sprites", 30.0f, {20, 30}, {rf::HAlign::Left, rf::VAlign::Middle}, {1, 1, 1, 1}, true);
        const Color palette[] = {Color::hex(0xFF5E7E), Color::hex(0xFFB347), Color::hex(0xFFE066),
                                 Color::hex(0x6EE7A0), Color::hex(0x4FD1FF), Color::hex(0x7C8CFF),
                                 Color::hex(0xC58CFF), Color::hex(0xFFFFFF)};
        // Turns a running index into a cell centre, with rowOffset moving the skins below the
        // shapes. Index 9 at offset 0 is column 1, row 1: x = 120 + 60 = 180 and y = 60 + 120 + 48
        // = 228. The centre sits above the middle of the cell to leave room for the name.
        const auto cellCentre = [&](int index, int rowOffset) {
            return Vec2{float((index % kCols) * kCell + kCell / 2),
                        float(60 + (rowOffset + index / kCols) * kCell + 48)};
        };
        for (int i = 0; i < int(shapes.size()); ++i) {
            const Vec2 c = cellCentre(i, 0);
            p.roundedRect(c + Vec2{0, 8}, {kCell - 10.0f, kCell - 10.0f}, 14.0f, Color::hex(0x222842));
            // Shapes wider than high are drawn at 88 by 44 so that they keep their 2 to 1
            // proportion; a square size would squash them.
            const Vec2 size = shapes[std::size_t(i)].aspect() > 1.0f ? Vec2{88, 44} : Vec2{72, 72};
            p.sprite(shapes[std::size_t(i)], c, size, 0.0f, palette[i % 8]);
            p.text(shapes[std::size_t(i)].name(), 13.0f, c + Vec2{0, 50}, {}, Color::hex(0xB8C0E0));
        }
        for (int i = 0; i < int(skins.size()); ++i) {
            const Vec2 c = cellCentre(i, shapeRows);
            p.roundedRect(c + Vec2{0, 8}, {kCell - 10.0f, kCell - 10.0f}, 14.0f, Color::hex(0x222842));
            p.sprite(*SpriteId::ballSkin(skins[std::size_t(i)]), c, {64, 64}, 0.0f, {1, 1, 1, 1});
            // A second copy at 18 pixels, the size at which the scene below draws its balls, shows
            // whether the skin can still be recognised when small.
            p.sprite(*SpriteId::ballSkin(skins[std::size_t(i)]), c + Vec2{40, 26}, {18, 18}, 0.0f, {1, 1, 1, 1});
            p.text(skins[std::size_t(i)], 13.0f, c + Vec2{0, 50}, {}, Color::hex(0xB8C0E0));
        }

        // A slice of a board at game scale, to judge sizes together.
        const float unit = 56.0f, left = 30.0f, top = float(sceneTop);
        const rf::CachedText counter("27", 24.0f, true);
        const SpriteShape bricks[] = {SpriteShape::Square,          SpriteShape::Circle,   SpriteShape::RightTriangleBL,
                                      SpriteShape::RightTriangleTR, SpriteShape::Triangle, SpriteShape::RoundedSquare};
        for (int i = 0; i < 6; ++i) {
            // The half unit moves from the left edge of a board cell to its centre: the first
            // brick is at x = 30 + 28 = 58. Drawing bricks at unit - 4 leaves a 4-pixel gap
            // between neighbours.
            const Vec2 c{left + unit * (float(i) + 0.5f), top + unit * 0.5f};
            p.sprite(bricks[i], c, {unit - 4, unit - 4}, 0.0f, palette[i]);
            counter.draw(p, c, {}, Color::hex(0x161A2B));
        }
        const SpriteShape pickups[] = {SpriteShape::Ball,         SpriteShape::Star,      SpriteShape::LineHorizontal,
                                       SpriteShape::LineVertical, SpriteShape::LineCross, SpriteShape::Shield,
                                       SpriteShape::Mirror};
        for (int i = 0; i < 7; ++i) {
            const Vec2 c{left + unit * (float(i) + 0.5f), top + unit * 1.6f};
            // The glow goes first because drawing order decides what is on top, and the pickup has
            // to stay sharp above it.
            p.sprite(SpriteShape::Glow, c, {unit * 1.2f, unit * 1.2f}, 0.0f, palette[(i + 3) % 8].withAlpha(0.35f));
            p.sprite(pickups[i], c, {unit * 0.62f, unit * 0.62f}, 0.0f, {1, 1, 1, 1});
        }
        const Vec2 launch{left + unit * 3.5f, top + unit * 5.4f};
        for (int i = 1; i <= 10; ++i)
            p.sprite(SpriteShape::Circle, launch + Vec2{float(i) * 14.0f, -float(i) * 24.0f}, {9, 9}, 0.0f,
                     Color{1, 1, 1, 1.0f - float(i) * 0.07f});
        p.sprite(*SpriteId::ballSkin("Default"), launch, {18, 18}, 0.0f, {1, 1, 1, 1});
        p.line({left, launch.y + 14}, {left + unit * 7, launch.y + 14}, 3.0f, Color::hex(0x4FD1FF).withAlpha(0.6f),
               true);
        rf::ParticleBurst burst;
        burst.emit({0, 0}, palette[0], {}, 11);
        burst.update(0.12f);
        const Vec2 burstAt{left + unit * 1.5f, top + unit * 3.3f};
        // Uses a function in place of a camera to map particle positions to pixels. It scales by
        // the board unit and negates y, because particle y grows upwards and pixel y downwards.
        burst.draw(p, [&](Vec2 w) { return burstAt + Vec2{w.x, -w.y} * unit; });

        // Buttons, bars and dials.
        const float bx = left + unit * 7.8f;
        p.roundedRect({bx + 130, top + 40}, {260, 64}, 32.0f, Color::hex(0x6EE7A0));
        p.text("PLAY", 30.0f, {bx + 130, top + 40}, {}, Color::hex(0x161A2B), true);
        p.roundedRect({bx + 130, top + 120}, {260, 64}, 14.0f, Color::hex(0x7C8CFF));
        p.sprite(SpriteShape::Video, {bx + 40, top + 120}, {34, 34}, 0.0f, {1, 1, 1, 1});
        p.text("Free ball\nwatch a video", 17.0f, {bx + 70, top + 120}, {rf::HAlign::Left, rf::VAlign::Middle},
               {1, 1, 1, 1});
        p.roundedRect({bx + 130, top + 190}, {260, 22}, 11.0f, Color::hex(0x2A3050));
        // Rectangles are placed by their centre, so half the filled width is added to keep the
        // left end fixed at bx + 5. At 0.62 of 250 the bar is 155 wide and its centre lies 77.5
        // further right.
        p.roundedRect({bx + 5 + 0.62f * 250 * 0.5f, top + 190}, {0.62f * 250, 16}, 8.0f, Color::hex(0xFFE066));
        p.sprite(SpriteShape::Capsule, {bx + 60, top + 240}, {100, 50}, 0.0f, Color::hex(0x2A3050));
        // The dark capsule drawn before it at the same place and size shows through where the fill
        // stops, so the unfilled share stays visible.
        p.spriteFilled(SpriteShape::Capsule, {bx + 60, top + 240}, {100, 50}, 0.0f, Color::hex(0xFF5E7E), 0.4f,
                       rf::FillMode::Horizontal);
        p.spriteFilled(SpriteShape::Heart, {bx + 150, top + 240}, {50, 50}, 0.0f, Color::hex(0xFF5E7E), 0.6f,
                       rf::FillMode::Horizontal);
        p.spriteFilled(SpriteShape::Star, {bx + 215, top + 240}, {50, 50}, 0.0f, Color::hex(0xFFE066), 0.7f,
                       rf::FillMode::Radial360);
        for (int i = 0; i < 4; ++i) {
            const Vec2 c{bx + 35 + float(i) * 64, top + 300};
            p.sprite(SpriteShape::Ring, c, {52, 52}, 0.0f, Color::hex(0x2A3050));
            // The four dials show shares of 0.2, 0.45, 0.7 and 0.95, so the end of the sweep falls
            // in a different quarter of each ring.
            p.spriteFilled(SpriteShape::Ring, c, {52, 52}, 0.0f, palette[i + 2], 0.2f + 0.25f * float(i),
                           rf::FillMode::Radial360);
        }
        for (int i = 0; i < 5; ++i) {
            const SpriteShape icons[] = {SpriteShape::Pause, SpriteShape::Home, SpriteShape::Replay, SpriteShape::Cart,
                                         SpriteShape::Calendar};
            const Vec2 c{bx + 30 + float(i) * 52, top + 370};
            p.sprite(SpriteShape::Circle, c, {46, 46}, 0.0f, Color::hex(0x2A3050));
            p.sprite(icons[i], c, {26, 26}, 0.0f, {1, 1, 1, 1});
        }
        p.sprite(SpriteShape::Star, {bx + 330, top + 60}, {64, 64}, 20.0f, Color::hex(0xFFE066));
        p.sprite(SpriteShape::Heart, {bx + 330, top + 150}, {56, 56}, -15.0f, Color::hex(0xFF5E7E));
        p.text("x 120", 22.0f, {bx + 370, top + 60}, {rf::HAlign::Left, rf::VAlign::Middle}, {1, 1, 1, 1}, true);
    }
    const std::string path = env;
    ASSERT_TRUE(rf::savePng(target->renderer(), path));
    // Loads the file again to make sure that it is a readable image of the full size. How the
    // sheet looks is left to the person viewing it.
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, kWidth);
    EXPECT_EQ(back->h, height);
    SDL_FreeSurface(back);
}

}  // namespace
