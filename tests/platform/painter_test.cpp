// The painter on the headless target: sprites turned, tinted, filled and batched, rounded rects,
// lines, the sprite atlas, cached pictures and input it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/render_test_support.h"
#include "platform/render/text.h"

namespace {

using rf::SpriteId;
using rf::SpriteShape;
using rf::Vec2;
using rf::test::brightness;
using rf::test::PainterTest;
using rf::test::pixel;
using rf::test::Rgba;
using rf::test::unpack;

// Each case draws the same triangle with one size and rotation, then probes one point that must be
// covered and one in the opposite, empty corner.
TEST_F(PainterTest, SpriteRotatesCounterClockwiseOnScreenAndMirrors) {
    // The bottom-left triangle turned a quarter counter-clockwise has its right angle bottom-right;
    // mirrored left-right it also has it bottom-right; turned clockwise it is top-left.
    struct Case {
        const char* what;
        // A negative width mirrors the sprite left to right; its magnitude is still the drawn
        // width.
        Vec2 size;
        // Degrees, positive counter-clockwise as seen on screen.
        float rotation;
        Vec2 litUv, darkUv;  // cell fractions, origin bottom-left
    };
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
        // The sprite covers pixels 50 to 150 both ways. Cell fractions count y upwards but image
        // rows count downwards, hence the subtraction: {0.2, 0.2} lands on pixel (70, 130), near
        // the bottom-left corner.
        const auto at = [&](Vec2 uv) { return pixel(img, int(50 + uv.x * 100), int(150 - uv.y * 100)); };
        EXPECT_GT(brightness(at(c.litUv)), 200) << c.what;
        EXPECT_LT(brightness(at(c.darkUv)), 40) << c.what;
    }
}

// A white sprite times the tint gives the tint itself, so the expected channels are simply the
// colour scaled to 255: 0.5 green becomes about 128.
TEST_F(PainterTest, TintMultipliesTheWhiteSprite) {
    painter_->sprite(SpriteShape::Circle, {100, 100}, {80, 80}, 0.0f, {1.0f, 0.5f, 0.0f, 1.0f});
    painter_->sprite(SpriteShape::Circle, {30, 30}, {40, 40}, 0.0f, {0.0f, 0.0f, 1.0f, 0.5f});
    const rf::Image img = read();
    const Rgba c = pixel(img, 100, 100);
    EXPECT_GT(c.r, 245);
    EXPECT_NEAR(c.g, 128, 4);
    EXPECT_LT(c.b, 5);
    const Rgba half = pixel(img, 30, 30);  // half-transparent blue over black
    // Alpha 0.5 over black leaves half of full blue, about 128, and must bring in no red or green.
    EXPECT_NEAR(half.b, 128, 6);
    EXPECT_LT(half.r + half.g, 6);
}

// The probes sit close to the fill's edge as well as far from it, so a fill that is slightly too
// long, or starts from the wrong side, fails too.
TEST_F(PainterTest, FilledSpritesShowOnlyTheirShare) {
    struct Case {
        rf::FillMode mode;
        float fill;
        std::vector<Vec2> lit, dark;  // pixels on a 100 px square centred at (100, 100)
    };
    // The square spans 50 to 150, so a horizontal half ends at x = 100: 95 is lit and 105 is dark.
    // The radial fill starts at the top and runs clockwise: a quarter lights the top-right, a half
    // adds the bottom-right, and three quarters leave only the top-left dark.
    const Case cases[] = {
        {rf::FillMode::Horizontal, 0.5f, {{60, 100}, {95, 60}, {95, 140}}, {{105, 100}, {140, 60}}},
        {rf::FillMode::Horizontal, 0.0f, {}, {{55, 100}, {100, 100}}},
        {rf::FillMode::Radial360, 0.25f, {{120, 80}, {140, 60}, {103, 55}}, {{80, 80}, {80, 120}, {120, 120}}},
        {rf::FillMode::Radial360, 0.5f, {{120, 80}, {120, 120}}, {{80, 80}, {80, 120}}},
        {rf::FillMode::Radial360, 0.75f, {{120, 80}, {120, 120}, {80, 120}}, {{80, 80}, {60, 60}}},
        {rf::FillMode::Radial360, 1.0f, {{80, 80}, {120, 120}}, {}},
    };
    for (const Case& c : cases) {
        // Without this, the lit part of the previous case would show through where the next one
        // must be dark.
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

// Four shapes, wide, tall, square and one whose radius is too large for it, go through the same
// probes, which are placed relative to the rect's edges and its effective radius.
TEST_F(PainterTest, RoundedRectKeepsItsCornerRadiusAtAnySize) {
    struct Case {
        Vec2 size;
        float radius;
    };
    for (const Case c : {Case{{180, 40}, 12}, Case{{60, 180}, 12}, Case{{100, 100}, 30}, Case{{40, 40}, 100}}) {
        painter_->clear(kBackground);
        painter_->roundedRect({100, 100}, c.size, c.radius, {1, 1, 1, 1});
        const rf::Image img = read();
        // The radius cannot exceed half the shorter side: the 40x40 rect asked for 100 is expected
        // to look like one with radius 20, a full circle.
        const float r = std::min(c.radius, std::min(c.size.x, c.size.y) * 0.5f);
        const int left = int(100 - c.size.x / 2), top = int(100 - c.size.y / 2);
        // The last covered column lies one before the edge: for the 180 wide rect the edge is at
        // 190 and the column is 189.
        const int right = int(100 + c.size.x / 2) - 1;
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " r" << c.radius);
        EXPECT_GT(brightness(pixel(img, 100, 100)), 250);
        // Along the straight part of an edge the fill reaches the border...
        EXPECT_GT(brightness(pixel(img, 100, top + 1)), 200);
        EXPECT_GT(brightness(pixel(img, left + 1, 100)), 200);
        // ...but the corner pixel is cut away by the radius, the same at any stretch.
        const int inset = int(r * 0.2f);
        // On the diagonal a corner arc starts about 0.29 r in from the corner, so a probe at 0.2 r
        // lies outside it. For r = 12 the probe is 2 pixels in and the arc about 3.5.
        EXPECT_LT(brightness(pixel(img, left + inset, top + inset)), 60);
        EXPECT_LT(brightness(pixel(img, right - inset, top + inset)), 60);
        // Anti-aliased: some border pixels are partly covered.
        int partial = 0;
        // This row crosses the corner arc, so the scan from just outside the rect to just past the
        // radius must meet the edge, where coverage is neither none nor full.
        for (int x = left - 2; x <= left + int(r) + 2; ++x) {
            const int b = brightness(pixel(img, x, top + int(r * 0.3f)));
            if (b > 20 && b < 235) ++partial;
        }
        EXPECT_GT(partial, 0);
    }
}

// Width is split evenly about the line: the 20 wide line at y = 60 covers 50 to 70, so row 52 is
// lit and row 46 is dark.
TEST_F(PainterTest, LinesHaveWidthAndOptionalRoundCaps) {
    painter_->line({40, 60}, {160, 60}, 20.0f, {1, 1, 1, 1}, false);
    painter_->line({40, 140}, {160, 140}, 20.0f, {1, 1, 1, 1}, true);
    painter_->line({100, 10}, {100, 40}, 0.5f, {1, 1, 1, 1}, false);   // hairline stays visible
    // Both ends are the same point, so there is no direction to take from the line; the round caps
    // alone make the spot.
    painter_->line({170, 100}, {170, 100}, 8.0f, {1, 1, 1, 1}, true);  // a dot
    const rf::Image img = read();
    EXPECT_GT(brightness(pixel(img, 100, 60)), 250);
    EXPECT_GT(brightness(pixel(img, 100, 52)), 250);
    EXPECT_LT(brightness(pixel(img, 100, 46)), 10);
    EXPECT_LT(brightness(pixel(img, 35, 60)), 10);    // a flat end stops at the end point
    EXPECT_GT(brightness(pixel(img, 33, 140)), 200);  // a round cap reaches past it
    // The cap is a circle of radius 10 around (40, 140). This pixel is 9 away on both axes, about
    // 12.7 in all, so it is outside the circle but inside a square cap.
    EXPECT_LT(brightness(pixel(img, 31, 131)), 10);   // ...and is round, not square
    EXPECT_GT(brightness(pixel(img, 170, 100)), 200);
    int hair = 0;
    // A thin line may fall between pixel columns, so the brightest of five is taken rather than
    // trusting one exact column.
    for (int x = 98; x <= 102; ++x) hair = std::max(hair, brightness(pixel(img, x, 25)));
    EXPECT_GT(hair, 40);
    // The hairline is expected dimmer than a full pixel, which keeps a half-pixel line from
    // looking as heavy as a whole one.
    EXPECT_LT(hair, 200);
}

TEST_F(PainterTest, UprightSpritesAreMadeOnceAtTheirDrawnSize) {
    // Turned sprites scale a level texture; upright ones come from the atlas at their drawn size.
    for (int i = 1; i < 5; ++i)
        painter_->sprite(SpriteShape::Star, {100, 100}, {60, 60}, float(i) * 10.0f, {1, 1, 1, 1});
    // Four different angles share a single texture, because the turn is applied when drawing and
    // is not part of what is stored.
    EXPECT_EQ(painter_->spriteTextureCount(), 1u);
    EXPECT_EQ(painter_->atlasEntryCount(), 0u);
    for (int i = 0; i < 3; ++i)
        painter_->sprite(SpriteShape::Star, {100.0f + float(i) * 0.3f, 100}, {60.4f, 60}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(painter_->atlasEntryCount(), 1u) << "the same drawn size is one entry wherever it is drawn";
    EXPECT_EQ(painter_->spriteTextureCount(), 2u) << "the level texture and one atlas page";
    // A new size and a new picture each add an entry, 1 + 2 = 3, yet both still fit on the page
    // that is already there.
    painter_->sprite(SpriteShape::Star, {100, 100}, {62, 62}, 0.0f, {1, 1, 1, 1});
    painter_->sprite(*SpriteId::ballSkin("Eye"), {100, 100}, {60, 60}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(painter_->atlasEntryCount(), 3u);
    EXPECT_EQ(painter_->spriteTextureCount(), 2u);
    painter_->sprite(SpriteShape::Star, {100, 100}, {300, 300}, 0.0f, {1, 1, 1, 1});  // too big for the atlas
    EXPECT_EQ(painter_->atlasEntryCount(), 3u);
    // The large star gets a texture outside the atlas: the entry count stays at 3 while the
    // textures go from 2 to 3.
    EXPECT_EQ(painter_->spriteTextureCount(), 3u);
}

/// Sprites of every kind of placement: tinted, faded, between pixels, partly off the target.
void drawSpriteSet(rf::Painter& p) {
    p.sprite(SpriteShape::Circle, {40.3f, 40.7f}, {31.6f, 31.6f}, 0.0f, {1, 1, 1, 1});
    p.sprite(SpriteShape::Star, {120, 60}, {64, 64}, 0.0f, {1.0f, 0.5f, 0.2f, 1.0f});
    p.sprite(*SpriteId::ballSkin("Eye"), {60.5f, 140.25f}, {45, 45}, 0.0f, {1, 1, 1, 0.6f});
    p.sprite(SpriteShape::RoundedSquare, {190, 190}, {40, 40}, 0.0f, {0.3f, 0.9f, 0.4f, 1.0f});
    // Centred at x = -5 and 60 wide, it reaches from -35 to 25, so its left part is cut off by the
    // target's edge.
    p.sprite(SpriteShape::Capsule, {-5, 100}, {60, 30}, 0.0f, {1, 1, 1, 1});
    // The balls are 18 wide but only 2.7 apart, so neighbours overlap and a batch that changed the
    // drawing order would change pixels.
    for (int i = 0; i < 30; ++i)
        p.sprite(*SpriteId::ballSkin("Default"), {100.0f + float(i) * 2.7f, 120.0f + float(i % 7) * 3.1f}, {18, 18},
                 0.0f, {1, 1, 1, 1});
}

// The set is drawn once sprite by sprite and once inside a batch, and the two pictures must match
// bit for bit outside one small patch that holds extra drawing.
TEST_F(PainterTest, ABatchOfSpritesLooksExactlyLikeSpritesDrawnOneByOne) {
    // Tinted sprites can move to entries of their own when drawn again, which may shift a channel
    // by rounding; warming up first keeps that out of an exact comparison.
    drawSpriteSet(*painter_);  // a frame before, so both pictures below use the same entries
    painter_->clear(kBackground);
    drawSpriteSet(*painter_);
    const rf::Image single = read();
    painter_->clear(kBackground);
    {
        // The inner block matters: both batch objects end at its closing brace, the nested one
        // first, before the picture is read.
        const rf::Painter::Batch batch(*painter_);
        drawSpriteSet(*painter_);
        painter_->roundedRect({20, 180}, {30, 20}, 4.0f, {1, 0, 0, 1});  // other drawing sends the queue first
        const rf::Painter::Batch nested(*painter_);
        painter_->sprite(SpriteShape::Circle, {20, 180}, {16, 16}, 0.0f, {0, 0, 1, 1});  // lands on top
    }
    const rf::Image batched = read();
    ASSERT_EQ(single.rgba.size(), batched.rgba.size());
    int differing = 0;
    for (std::size_t i = 0; i < single.rgba.size(); ++i) {
        const int x = int(i % 200), y = int(i / 200);
        // The extra rect covers x 5 to 35 and y 170 to 190; the skipped patch adds a 5 pixel
        // margin, and no sprite of the set reaches into it.
        if (x <= 40 && y >= 165 && y <= 195) continue;  // the part drawn only in the batch
        if (single.rgba[i] != batched.rgba[i]) {
            // Only the first five differences are reported one by one, so a wholly wrong picture
            // does not flood the log; the total is checked below.
            if (differing < 5) ADD_FAILURE() << "at " << x << ", " << y;
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // Blue here means the queued circle was drawn after the red rect, so the order survives a mix
    // of batched and direct drawing.
    const Rgba top = pixel(batched, 20, 180);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, 60);
}

// Fills the atlas past its limit with distinct entries, then compares a sprite drawn afterwards
// with the same sprite from a painter that has no history.
TEST_F(PainterTest, AFullAtlasStartsOverAndStillDrawsTheRightPicture) {
    // Sprites big enough that sixteen fill a page: more than every page holds.
    const int count = rf::Painter::kAtlasMaxPages * 16 + 10;
    for (int i = 0; i < count; ++i) {
        painter_->clear(kBackground);
        // The shape changes with each sprite, and the side drops by 2 after every full round of
        // shapes. No pair of shape and size repeats, so each draw needs a new entry.
        const float side = float(rf::Painter::kAtlasMaxEntrySide - 2 * (i / rf::kSpriteShapeCount));
        painter_->sprite(SpriteShape(i % rf::kSpriteShapeCount), {100, 100}, {side, side}, 0.0f, {1, 1, 1, 1});
    }
    // Fewer entries than sprites drawn proves that old ones were dropped.
    EXPECT_LT(painter_->atlasEntryCount(), std::size_t(count));
    // Starting over must reuse the pages: the texture count stays at the limit, and none was made
    // outside the atlas.
    EXPECT_EQ(painter_->spriteTextureCount(), std::size_t(rf::Painter::kAtlasMaxPages));
    painter_->clear(kBackground);
    painter_->sprite(SpriteShape::Star, {100, 100}, {90, 90}, 0.0f, {1, 1, 1, 1});
    const rf::Image afterReset = read();
    // It shares the renderer and target but has its own empty atlas; its clear wipes the earlier
    // star, so the second read shows only its own drawing.
    rf::Painter fresh(target_->renderer());
    fresh.clear(kBackground);
    fresh.sprite(SpriteShape::Star, {100, 100}, {90, 90}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(read().rgba, afterReset.rgba);
}

/// The largest difference of one colour channel between two pictures of one size.
int worstChannel(const rf::Image& a, const rf::Image& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const Rgba p = unpack(a.rgba[i]), q = unpack(b.rgba[i]);
        // Alpha is left out of the comparison; only red, green and blue count.
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
    return worst;
}

TEST_F(PainterTest, ASteadyTintIsMultipliedIntoAnEntryOfItsOwnThatLooksTheSame) {
    const rf::Color ground = rf::Color::hex(0x3A4466);
    const auto frame = [&](float fade) {
        painter_->clear(ground);
        const rf::Painter::Batch batch(*painter_);
        painter_->sprite(SpriteShape::Star, {60, 60}, {64, 64}, 0.0f, {1.0f, 0.5f, 0.2f, 1.0f});
        painter_->sprite(SpriteShape::RoundedSquare, {140, 60}, {50, 50}, 0.0f, {0.3f, 0.9f, 0.4f, 0.8f});
        // Only this circle's alpha depends on the argument, so a caller can repeat a frame exactly
        // or change just one tint.
        painter_->sprite(SpriteShape::Circle, {100, 150}, {40, 40}, 0.0f, {0.9f, 0.2f, 0.6f, fade});
        return read();
    };
    const rf::Image tinted = frame(0.5f);
    const std::size_t shared = painter_->atlasEntryCount();
    EXPECT_EQ(shared, 3u) << "first drawn: the white entries, tinted on every copy";
    const rf::Image baked = frame(0.5f);
    // The three tints repeat exactly, so three coloured entries join the three white ones, which
    // stay in the atlas: 6 in all.
    EXPECT_EQ(painter_->atlasEntryCount(), shared + 3) << "drawn again with the same tints: one entry per tint";
    EXPECT_LE(worstChannel(tinted, baked), 2) << "only the blend's rounding differs";
    // The fades run 0.05, 0.15 and so on to 0.55, so none repeats or equals the earlier 0.5;
    // otherwise an entry could rightly be added.
    for (int i = 0; i < 6; ++i) frame(0.1f * float(i) + 0.05f);
    EXPECT_EQ(painter_->atlasEntryCount(), shared + 3) << "a tint that changes every frame is never multiplied in";
}

TEST_F(PainterTest, ASteadyTextColourIsMultipliedIntoATextureOfItsOwnThatLooksTheSame) {
    // It is not passed to the painter: text drawing finds the active text system by itself, so
    // this object must outlive every frame drawn here.
    const rf::TextSystem fonts;
    ASSERT_TRUE(fonts.available());
    const auto frame = [&](float fade) {
        painter_->clear(rf::Color::hex(0x3A4466));
        painter_->text("Level 12", 30.0f, {100, 60}, {}, {1.0f, 0.8f, 0.3f, 1.0f}, true);
        painter_->text("fading", 24.0f, {100, 140}, {}, {0.4f, 0.9f, 1.0f, fade});
        return read();
    };
    const rf::Image tinted = frame(0.5f);
    // The size is taken as a baseline, so the check below depends only on how many textures the
    // second frame adds.
    const std::size_t white = painter_->textCache().size();
    const rf::Image baked = frame(0.5f);
    EXPECT_EQ(painter_->textCache().size(), white + 2) << "drawn again in the same colours: one texture per colour";
    EXPECT_LE(worstChannel(tinted, baked), 2) << "only the blend's rounding differs";
    for (int i = 0; i < 6; ++i) frame(0.1f * float(i) + 0.05f);
    EXPECT_EQ(painter_->textCache().size(), white + 2) << "a colour that changes every frame is never multiplied in";
}

// Paints soft overlapping layers directly, then through the cache for three frames, and compares
// the two results before letting the picture expire.
TEST_F(PainterTest, CachedPictureLooksLikeDirectDrawingAndIsPaintedOnce) {
    const auto paint = [](rf::Painter& p, Vec2 at) {
        // The layers grow from 80x50 to 98x68 and overlap, so each blends over the ones before; a
        // picture that stored its alpha wrongly would come out visibly different.
        for (int i = 0; i < 4; ++i)
            p.roundedRect(at, {80.0f + float(i) * 6.0f, 50.0f + float(i) * 6.0f}, 12.0f, {0.1f, 0.1f, 0.3f, 0.3f});
    };
    paint(*painter_, {100.4f, 100.6f});
    const rf::Image direct = read();
    int painted = 0;
    for (int frame = 0; frame < 3; ++frame) {
        painter_->clear(kBackground);
        ASSERT_TRUE(painter_->cachedPicture(42, {40, 55, 120, 90}, {0.1f, 0.1f, 0.3f, 0.0f}, [&](rf::Painter& p) {
            ++painted;
            // Inside the callback the origin is the picture's own corner, so its position (40, 55)
            // is subtracted. The centre becomes (60.4, 45.6), with the same fractions as in the
            // direct drawing, which keeps the soft edges alike.
            paint(p, {100.4f - 40.0f, 100.6f - 55.0f});
        }));
    }
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(painter_->cachedPictureCount(), 1u);
    EXPECT_LE(worstChannel(direct, read()), 4) << "the soft layers blend the same way in the picture";
    // Each clear counts as a new frame. The loop makes kKeepPictureFrames + 2 of them without
    // showing the picture, enough to pass the limit.
    for (std::uint64_t i = 0; i <= rf::Painter::kKeepPictureFrames + 1; ++i) painter_->clear(kBackground);
    EXPECT_EQ(painter_->cachedPictureCount(), 0u) << "a picture nobody shows is freed";
}

// Each call breaks one thing: a position, a size, an end point or a fill that is not a number, a
// zero width, or a polygon with two corners.
TEST_F(PainterTest, NonsenseInputDrawsNothing) {
    const float nan = std::nanf("");
    painter_->sprite(SpriteShape::Circle, {nan, 100}, {50, 50}, 0.0f, {1, 1, 1, 1});
    painter_->sprite(SpriteShape::Circle, {100, 100}, {0, 50}, 0.0f, {1, 1, 1, 1});
    painter_->roundedRect({100, 100}, {nan, 20}, 5.0f, {1, 1, 1, 1});
    painter_->line({10, 10}, {nan, 10}, 4.0f, {1, 1, 1, 1});
    painter_->spriteFilled(SpriteShape::Square, {100, 100}, {50, 50}, 0.0f, {1, 1, 1, 1}, nan, rf::FillMode::Radial360);
    painter_->convexPolygon({{10, 10}, {20, 20}}, {1, 1, 1, 1});
    const rf::Image img = read();
    for (const std::uint32_t p : img.rgba) ASSERT_EQ(brightness(unpack(p)), 0);
}

TEST_F(PainterTest, TextWithoutATextSystemDrawsNothing) {
    // The test means nothing while a text system is active, so one left over from another test
    // stops it here.
    ASSERT_EQ(rf::TextSystem::active(), nullptr);
    painter_->text("hello", 30.0f, {100, 100}, {}, {1, 1, 1, 1});
    EXPECT_EQ(rf::CachedText("hello").measure(), Vec2{});
    const rf::Image img = read();
    for (const std::uint32_t p : img.rgba) ASSERT_EQ(brightness(unpack(p)), 0);
}

}  // namespace
