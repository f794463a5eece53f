// The sprite sheet: every sprite, icon and ball skin, with a few composed pieces, in one PNG to
// judge the look by eye.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/render_test_support.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/text.h"

namespace {

using rf::Color;
using rf::SpriteId;
using rf::SpriteShape;
using rf::Vec2;

// Writes every sprite, icon and ball skin, plus a few composed pieces, to one PNG so the look
// can be judged by eye. Runs only when $ROWFALL_SHOWCASE_PNG names the file to write.

TEST(RenderShowcase, WritesSpriteSheet) {
    // Unset and empty both count as no request. GTEST_SKIP returns from the test at this point, so
    // an ordinary run creates no target and writes no file.
    const char* env = std::getenv("ROWFALL_SHOWCASE_PNG");
    if (!env || !*env) GTEST_SKIP() << "set ROWFALL_SHOWCASE_PNG to write the sprite sheet";
    constexpr int kCols = 8, kCell = 120, kWidth = kCols * kCell;
    const auto shapes = rf::allShapeSprites();
    const auto& skins = rf::ballSkinNames();
    // Rounds up so that a partly filled last row still gets its space: 8 sprites give (8 + 7) / 8
    // = 1 row, 9 give 2.
    const int shapeRows = (int(shapes.size()) + kCols - 1) / kCols;
    const int skinRows = (int(skins.size()) + kCols - 1) / kCols;
    // 60 pixels for the title, then the grid, then a gap of 40. With 5 rows in all that is 60 +
    // 600 + 40 = 700.
    const int sceneTop = 60 + (shapeRows + skinRows) * kCell + 40;
    // The lowest piece of the scene is the icon row, whose discs end at sceneTop + 393. Anything
    // added below sceneTop + 420 would fall off the picture.
    const int height = sceneTop + 420;
    auto target = rf::SurfaceTarget::create(kWidth, height);
    ASSERT_NE(target, nullptr);
    // Declared outside the painter's block, so it outlives both the painter and the cached text
    // made in there.
    rf::TextSystem text;
    {
        // The block around the painter ends before savePng, so the painter has been destroyed by
        // the time the pixels are read.
        rf::Painter p(target->renderer());
        p.clear(Color::hex(0x161A2B));
        p.text("Rowfall sprites", 30.0f, {20, 30}, {rf::HAlign::Left, rf::VAlign::Middle}, {1, 1, 1, 1}, true);
        // Eight entries, matching the % 8 used below. The loops that index without it stay within
        // 0 to 5.
        const Color palette[] = {Color::hex(0xFF5E7E), Color::hex(0xFFB347), Color::hex(0xFFE066),
                                 Color::hex(0x6EE7A0), Color::hex(0x4FD1FF), Color::hex(0x7C8CFF),
                                 Color::hex(0xC58CFF), Color::hex(0xFFFFFF)};
        // Index 10 with no row offset lands in column 2, row 1, so its centre is (300, 228). The
        // 48, rather than half a cell, leaves room for the name 50 pixels further down.
        const auto cellCentre = [&](int index, int rowOffset) {
            return Vec2{float((index % kCols) * kCell + kCell / 2),
                        float(60 + (rowOffset + index / kCols) * kCell + 48)};
        };
        for (int i = 0; i < int(shapes.size()); ++i) {
            const Vec2 c = cellCentre(i, 0);
            // The card sits 8 pixels below the sprite's centre so that it takes in the name too:
            // it spans 1 to 111 of the cell's 120 pixels in height.
            p.roundedRect(c + Vec2{0, 8}, {kCell - 10.0f, kCell - 10.0f}, 14.0f, Color::hex(0x222842));
            // Wide sprites get a 2:1 box, the shape Capsule needs, so that they are not squashed
            // into a square.
            const Vec2 size = shapes[std::size_t(i)].aspect() > 1.0f ? Vec2{88, 44} : Vec2{72, 72};
            p.sprite(shapes[std::size_t(i)], c, size, 0.0f, palette[i % 8]);
            p.text(shapes[std::size_t(i)].name(), 13.0f, c + Vec2{0, 50}, {}, Color::hex(0xB8C0E0));
        }
        for (int i = 0; i < int(skins.size()); ++i) {
            // Passing shapeRows starts the skins on a fresh row, even when the last row of shapes
            // is not full.
            const Vec2 c = cellCentre(i, shapeRows);
            p.roundedRect(c + Vec2{0, 8}, {kCell - 10.0f, kCell - 10.0f}, 14.0f, Color::hex(0x222842));
            p.sprite(*SpriteId::ballSkin(skins[std::size_t(i)]), c, {64, 64}, 0.0f, {1, 1, 1, 1});
            // The same skin again at 18 pixels, the size of the ball at the launch point below, to
            // show whether its pattern still reads when small.
            p.sprite(*SpriteId::ballSkin(skins[std::size_t(i)]), c + Vec2{40, 26}, {18, 18}, 0.0f, {1, 1, 1, 1});
            p.text(skins[std::size_t(i)], 13.0f, c + Vec2{0, 50}, {}, Color::hex(0xB8C0E0));
        }

        // A slice of a board at game scale, to judge sizes together.
        const float unit = 56.0f, left = 30.0f, top = float(sceneTop);
        const rf::CachedText counter("27", 24.0f, true);
        const SpriteShape bricks[] = {SpriteShape::Square,          SpriteShape::Circle,   SpriteShape::RightTriangleBL,
                                      SpriteShape::RightTriangleTR, SpriteShape::Triangle, SpriteShape::RoundedSquare};
        for (int i = 0; i < 6; ++i) {
            const Vec2 c{left + unit * (float(i) + 0.5f), top + unit * 0.5f};
            // Taking 4 pixels off the unit leaves a 4 pixel gap between neighbouring bricks.
            p.sprite(bricks[i], c, {unit - 4, unit - 4}, 0.0f, palette[i]);
            counter.draw(p, c, {}, Color::hex(0x161A2B));
        }
        const SpriteShape pickups[] = {SpriteShape::Ball,         SpriteShape::Star,      SpriteShape::LineHorizontal,
                                       SpriteShape::LineVertical, SpriteShape::LineCross, SpriteShape::Shield,
                                       SpriteShape::Mirror};
        for (int i = 0; i < 7; ++i) {
            const Vec2 c{left + unit * (float(i) + 0.5f), top + unit * 1.6f};
            // Drawn before its pickup so that it lies underneath. At 1.2 units it is wider than
            // the spacing, so neighbouring glows overlap a little. The colours run from 3 to 7,
            // then wrap to 0 and 1.
            p.sprite(SpriteShape::Glow, c, {unit * 1.2f, unit * 1.2f}, 0.0f, palette[(i + 3) % 8].withAlpha(0.35f));
            p.sprite(pickups[i], c, {unit * 0.62f, unit * 0.62f}, 0.0f, {1, 1, 1, 1});
        }
        const Vec2 launch{left + unit * 3.5f, top + unit * 5.4f};
        // A dotted aim line going up and to the right, with y negative because pixel rows grow
        // downwards. Opacity falls from 0.93 at the first dot to 0.3 at the tenth.
        for (int i = 1; i <= 10; ++i)
            p.sprite(SpriteShape::Circle, launch + Vec2{float(i) * 14.0f, -float(i) * 24.0f}, {9, 9}, 0.0f,
                     Color{1, 1, 1, 1.0f - float(i) * 0.07f});
        p.sprite(*SpriteId::ballSkin("Default"), launch, {18, 18}, 0.0f, {1, 1, 1, 1});
        p.line({left, launch.y + 14}, {left + unit * 7, launch.y + 14}, 3.0f, Color::hex(0x4FD1FF).withAlpha(0.6f),
               true);
        rf::ParticleBurst burst;
        burst.emit({0, 0}, palette[0], {}, 11);
        // Moves the particles on from their starting point, so the burst is drawn already under
        // way.
        burst.update(0.12f);
        const Vec2 burstAt{left + unit * 1.5f, top + unit * 3.3f};
        // Maps burst coordinates to pixels, flipping y because theirs points up: (0.5, 1) is drawn
        // 28 pixels right of burstAt and 56 above it.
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
        // Positions are centres, so the centre has to move with the fill to keep the left end
        // fixed: 62% of 250 is 155 wide, centred at bx + 82.5, which starts at bx + 5.
        p.roundedRect({bx + 5 + 0.62f * 250 * 0.5f, top + 190}, {0.62f * 250, 16}, 8.0f, Color::hex(0xFFE066));
        // The full shape in a dark colour goes first, and the partial fill of the same size over
        // it, so the unfilled part stays visible.
        p.sprite(SpriteShape::Capsule, {bx + 60, top + 240}, {100, 50}, 0.0f, Color::hex(0x2A3050));
        p.spriteFilled(SpriteShape::Capsule, {bx + 60, top + 240}, {100, 50}, 0.0f, Color::hex(0xFF5E7E), 0.4f,
                       rf::FillMode::Horizontal);
        p.spriteFilled(SpriteShape::Heart, {bx + 150, top + 240}, {50, 50}, 0.0f, Color::hex(0xFF5E7E), 0.6f,
                       rf::FillMode::Horizontal);
        p.spriteFilled(SpriteShape::Star, {bx + 215, top + 240}, {50, 50}, 0.0f, Color::hex(0xFFE066), 0.7f,
                       rf::FillMode::Radial360);
        for (int i = 0; i < 4; ++i) {
            const Vec2 c{bx + 35 + float(i) * 64, top + 300};
            p.sprite(SpriteShape::Ring, c, {52, 52}, 0.0f, Color::hex(0x2A3050));
            // The four dials show 0.2, 0.45, 0.7 and 0.95 of a turn.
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
        // This star and the heart below are turned opposite ways, which shows the direction of
        // positive and negative angles.
        p.sprite(SpriteShape::Star, {bx + 330, top + 60}, {64, 64}, 20.0f, Color::hex(0xFFE066));
        p.sprite(SpriteShape::Heart, {bx + 330, top + 150}, {56, 56}, -15.0f, Color::hex(0xFF5E7E));
        p.text("x 120", 22.0f, {bx + 370, top + 60}, {rf::HAlign::Left, rf::VAlign::Middle}, {1, 1, 1, 1}, true);
    }
    const std::string path = env;
    ASSERT_TRUE(rf::savePng(target->renderer(), path));
    // Reading the file back proves that it decodes as an image of the planned size. How it looks
    // is left to the eye.
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    // The size checks are EXPECT, not ASSERT, so a mismatch still reaches SDL_FreeSurface.
    EXPECT_EQ(back->w, kWidth);
    EXPECT_EQ(back->h, height);
    SDL_FreeSurface(back);
}

}  // namespace
