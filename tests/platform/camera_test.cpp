// The orthographic camera: viewport corners, scale and the conversions between screen and world.
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/render_test_support.h"

namespace {

using rf::Vec2;
using rf::test::pixel;

// Builds cameras from an orthographic size, a position and a viewport in pixels, then checks the
// scale they derive and their point conversions. The first test pins hand-worked values, the
// second sends points out and back through each pair of conversions, and the third passes sizes
// that would break the division behind the scale.
TEST(Camera2DTest, PortraitViewportCornersAndScale) {
    const rf::Camera2D cam(8.0f, {0.0f, 0.0f}, {540.0f, 960.0f});
    // The orthographic size is half the visible height, so 960 / (2 * 8) = 60 pixels per unit, and
    // the half width is 540 / 2 / 60 = 4.5.
    EXPECT_FLOAT_EQ(cam.pixelsPerUnit(), 60.0f);
    EXPECT_FLOAT_EQ(cam.halfWidth(), 4.5f);
    EXPECT_FLOAT_EQ(cam.halfHeight(), 8.0f);

    struct Case {
        Vec2 world, screen, pixel;
    };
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
        // World (1, 2) lands on screen at (270 + 60, 480 + 120) = (330, 600); the pixel point
        // flips y within the viewport height, 960 - 600 = 360.
        const Vec2 p = cam.worldToPixel(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3f);
    }
}

TEST(Camera2DTest, ConversionsRoundTripWithMovedCamera) {
    rf::Camera2D cam(6.5f, {1.25f, -3.0f}, {720.0f, 1280.0f});
    // (12, -40) lies far outside the 13 units visible around y = -3, so a conversion that clamped
    // to the viewport would fail here.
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
    EXPECT_NEAR(mid.x, 1.25f, 1e-5f);
    EXPECT_NEAR(mid.y, -3.0f, 1e-5f);
    // Screen y grows up, pixel y grows down.
    EXPECT_GT(cam.worldToScreen({0.0f, 1.0f}).y, cam.worldToScreen({0.0f, 0.0f}).y);
    EXPECT_LT(cam.worldToPixel({0.0f, 1.0f}).y, cam.worldToPixel({0.0f, 0.0f}).y);
}

TEST(Camera2DTest, DegenerateSizesStayFinite) {
    rf::Camera2D cam(0.0f, {}, {0.0f, -5.0f});
    // NaN compares false with every number, so a plain "size <= 0" check would let it through.
    cam.setOrthographicSize(std::nanf(""));
    const Vec2 w = cam.screenToWorld({10.0f, 10.0f});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
    EXPECT_GT(cam.orthographicSize(), 0.0f);
    EXPECT_GE(cam.viewportSize().x, 1.0f);
}

}  // namespace
