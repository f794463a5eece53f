// Text: labels rendered once per content, measuring, alignment around the anchor, and freeing
// labels no longer drawn.
#include "platform/render/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/render_test_support.h"

namespace {

using rf::Vec2;
using rf::test::brightness;
using rf::test::PainterTest;
using rf::test::pixel;

// Draws text through the base fixture's painter while a text system is alive, then judges it from
// outside: by the running render count, texture sizes, pixels read back and the number of cached
// labels. Set-up skips the test body when no font is available, yet teardown still runs, so it
// must cope with a test that drew nothing. The painter's texture cache depends on both the fonts
// and the renderer, which fixes the order in which things are released.
class TextTest : public PainterTest {
  protected:
    void SetUp() override {
        PainterTest::SetUp();
        text_ = std::make_unique<rf::TextSystem>();
        if (!text_->available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    }
    void TearDown() override {
        painter_.reset();  // textures go before the fonts and the renderer
        text_.reset();
    }
    std::unique_ptr<rf::TextSystem> text_;
};

TEST_F(TextTest, LabelRendersAgainOnlyWhenItsContentChanges) {
    rf::CachedText label("12", 30.0f);
    rf::CachedText twin("12", 30.0f);
    const auto frame = [&] {
        painter_->clear(kBackground);
        label.draw(*painter_, {100, 100}, {}, {1, 1, 1, 1});
        twin.draw(*painter_, {100, 150}, {}, {1, 0, 0, 1});
    };
    const std::size_t before = text_->renderCount();
    for (int i = 0; i < 3; ++i) frame();
    // The red twin's steady colour is multiplied into a texture of its own, once.
    EXPECT_EQ(text_->renderCount(), before + 2) << "same text in two labels shares one render";

    // Setting identical content reports no change, so the frame that follows finds its texture
    // already there.
    EXPECT_FALSE(label.set("12", 30.0f, false));
    frame();
    EXPECT_EQ(text_->renderCount(), before + 2);

    struct Step {
        const char* text;
        float size;
        bool bold;
    };
    // Each step differs from the one before in one property only: text, then size, then weight.
    // Drawing two frames per step shows that a change costs one render, not one per frame. The
    // twin still draws "12" and adds nothing.
    std::size_t expected = before + 2;
    for (const Step s : {Step{"13", 30.0f, false}, Step{"13", 40.0f, false}, Step{"13", 40.0f, true}}) {
        EXPECT_TRUE(label.set(s.text, s.size, s.bold));
        frame();
        frame();
        EXPECT_EQ(text_->renderCount(), ++expected) << s.text << " " << s.size << " " << s.bold;
    }
}

TEST_F(TextTest, MeasureMatchesTheRenderedBlock) {
    for (const char* s : {"Score", "Best 1024", "Two\nlines", "A\nthree\nline label"}) {
        for (const bool bold : {false, true}) {
            const rf::CachedText label(s, 28.0f, bold);
            const Vec2 m = label.measure();
            // Looks up the texture under the same text, size, weight and alignment, to compare it
            // with a measurement made without drawing.
            const rf::TextTexture* t = painter_->textCache().get(s, 28, bold, rf::HAlign::Centre);
            ASSERT_NE(t, nullptr) << s;
            EXPECT_EQ(int(m.x), t->w) << s;
            EXPECT_EQ(int(m.y), t->h) << s;
        }
    }
    const Vec2 one = rf::CachedText("Line", 28.0f).measure();
    const Vec2 two = rf::CachedText("Line\nLine", 28.0f).measure();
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
                if (brightness(pixel(img, x, y)) < 100) continue;
                any = true;
                // One pixel of slack on either side of the anchor absorbs soft glyph edges: with
                // the anchor at 100, ink at x 99 does not count as left, but ink at 98 does.
                inkLeft |= x < anchor.x - 1;
                inkRight |= x > anchor.x + 1;
                inkAbove |= y < anchor.y - 1;
                inkBelow |= y > anchor.y + 1;
            }
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        ASSERT_TRUE(any);
        EXPECT_EQ(inkLeft, c.left);
        EXPECT_EQ(inkRight, c.right);
        EXPECT_EQ(inkAbove, c.above);
        EXPECT_EQ(inkBelow, c.below);
    }
}

TEST_F(TextTest, UnusedLabelsAreFreedAfterAWhile) {
    painter_->text("gone soon", 20.0f, {100, 100}, {}, {1, 1, 1, 1});
    // Empty text leaves no entry in the cache.
    painter_->text("", 20.0f, {100, 100}, {}, {1, 1, 1, 1});
    EXPECT_EQ(painter_->textCache().size(), 1u);
    // The last draw happens at i = 9, so kKeepFrames - 9 clears follow it and the label is kept.
    // The 20 clears after the loop make that kKeepFrames + 11, past the window.
    for (std::uint64_t i = 0; i <= rf::TextCache::kKeepFrames; ++i) {
        painter_->clear(kBackground);
        if (i < 10) painter_->text("gone soon", 20.0f, {100, 100}, {}, {1, 1, 1, 1});
    }
    EXPECT_EQ(painter_->textCache().size(), 1u) << "still within the keep window";
    for (int i = 0; i < 20; ++i) painter_->clear(kBackground);
    EXPECT_EQ(painter_->textCache().size(), 0u);
}

}  // namespace
