// Drawing the UI headless through the RenderSystem: what is on top, fills and proportions, steady
// panels copied from cached pictures, labels rendered only when their text changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ui_test_support.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

namespace {

using rf::Color;
using rf::SceneObject;
using rf::UiBox;
using rf::UiRect;
using rf::Vec2;
using rf::test::UiTest;

/// Draws frames headless through the RenderSystem, as the app does.
class UiDrawTest : public UiTest {
  protected:
    // Half the 1080x1920 canvas in each direction, so one canvas unit is half a pixel in the
    // numbers below.
    UiDrawTest() : UiTest({540.0f, 960.0f}) {}
    void SetUp() override {
        // The target comes first because the painter draws with its renderer. If it cannot be
        // created, the assertion ends set-up and the test body does not run.
        target = rf::SurfaceTarget::create(540, 960);
        ASSERT_NE(target, nullptr);
        painter = std::make_unique<rf::Painter>(target->renderer());
        render = &engine.addSystem<rf::RenderSystem>();
    }
    void TearDown() override {
        // The painter uses the target's renderer, so it has to go first.
        painter.reset();
        target.reset();
    }
    void draw() {
        // Runs an engine frame before drawing, so changes made since the last draw, including
        // destroyed objects, are taken in before the picture is made.
        frame();
        render->draw(*painter);
    }
    /// The colour at a screen pixel given bottom-left, y up.
    [[nodiscard]] Color at(Vec2 screenPx) const {
        const rf::Image img = rf::readPixels(target->renderer());
        // Image rows run downwards, so y 0 is the last row, img.h - 1. The point must lie inside
        // the target, as it is not clamped here.
        const std::uint32_t p = img.at(int(screenPx.x), img.h - 1 - int(screenPx.y));
        return Color::bytes(int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF));
    }
    /// Bright pixels within a screen box (bottom-left origin).
    [[nodiscard]] int inkIn(const UiBox& box) const {
        const rf::Image img = rf::readPixels(target->renderer());
        int n = 0;
        // The box is cut to the image, so callers may pass one that reaches past the edges. Its
        // upper bounds are exclusive.
        for (int y = std::max(0, int(box.min.y)); y < std::min(img.h, int(box.max.y)); ++y)
            for (int x = std::max(0, int(box.min.x)); x < std::min(img.w, int(box.max.x)); ++x) {
                const std::uint32_t p = img.at(x, img.h - 1 - y);
                // The darkest of the three colour channels must exceed 200, so only near-white
                // pixels count; a saturated yellow or green does not.
                if (std::min({p >> 24, (p >> 16) & 0xFFu, (p >> 8) & 0xFFu}) > 200) ++n;
            }
        return n;
    }
    std::unique_ptr<rf::SurfaceTarget> target;
    std::unique_ptr<rf::Painter> painter;
    // Points at the system held by the engine; the fixture does not own it.
    rf::RenderSystem* render = nullptr;
};

// Allows 0.05 per channel, about 12 steps of 255, for rounding and blending. Alpha is not
// compared.
bool isColour(Color c, Color want) {
    return std::fabs(c.r - want.r) < 0.05f && std::fabs(c.g - want.g) < 0.05f && std::fabs(c.b - want.b) < 0.05f;
}

TEST_F(UiDrawTest, HierarchyOrderAndCanvasOrderDecideWhatIsOnTop) {
    const Color red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0};
    SceneObject& back = ui("Back", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 400}));
    back.add<rf::UiImage>(red);
    SceneObject& child = ui("Child", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 100}), &back);
    child.add<rf::UiImage>(green);
    SceneObject& front = ui("Front", UiRect::anchored({0.5f, 0.5f}, {150, 0}, {400, 400}));
    front.add<rf::UiImage>(blue);
    // Screen 540x960: scale 0.5; Back covers x 170..370, Front 245..445, Child 245..295 (under Front).
    draw();
    EXPECT_TRUE(isColour(at({200, 480}), red));
    EXPECT_TRUE(isColour(at({300, 480}), blue)) << "later siblings over earlier ones and their children";
    EXPECT_TRUE(isColour(at({400, 480}), blue));
    // With Front hidden, x 270 falls on Child, which spans 245 to 295, and Back is beneath it.
    front.setActive(false);
    draw();
    EXPECT_TRUE(isColour(at({270, 480}), green)) << "children over their parent";
    front.setActive(true);

    // A second canvas with a lower sorting order goes under the first, though created later.
    SceneObject& under = engine.create("Under");
    under.add<rf::UiCanvas>().sortingOrder = -1;
    rf::createUiObject(under, "Floor", UiRect::stretch()).add<rf::UiImage>(Color{1, 1, 1});
    draw();
    EXPECT_TRUE(isColour(at({20, 20}), {1, 1, 1}));
    EXPECT_TRUE(isColour(at({200, 480}), red));

    // An open window is drawn over its dim backdrop, over everything else of its canvas.
    SceneObject& root = ui("Window", UiRect::stretch());
    // Half-transparent black halves what lies below: the white floor turns to 0.5 grey and red to
    // (0.5, 0, 0).
    root.addWith<rf::ModalWindow>([](rf::ModalWindow& w) { w.backdropColor = Color{0, 0, 0, 0.5f}; });
    SceneObject& windowPanel = ui("Panel", UiRect::anchored({0.5f, 0.9f}, {0, 0}, {300, 200}), &root);
    windowPanel.add<rf::UiImage>(green);
    // It shares the panel's centre and is a later sibling of the window, so by sibling order alone
    // it would hide the green panel at (270, 864).
    ui("AfterTheWindow", UiRect::anchored({0.5f, 0.9f}, {0, 0}, {600, 100})).add<rf::UiImage>(blue);
    root.get<rf::ModalWindow>()->open();
    // Gives the window time to finish opening, so that the backdrop has its full strength when the
    // colours are read.
    for (int i = 0; i < 30; ++i) frame();
    draw();
    EXPECT_TRUE(isColour(at({20, 20}), {0.5f, 0.5f, 0.5f})) << "white floor under the backdrop";
    EXPECT_TRUE(isColour(at({200, 480}), {0.5f, 0, 0}));
    EXPECT_TRUE(isColour(at({270, 864}), green)) << "the window over a later sibling";
}

TEST_F(UiDrawTest, ImagesFillAndKeepTheirProportionsWhereAsked) {
    const Color yellow{1, 1, 0};
    const Color ground = rowfall::ui_palette::kBackground;
    struct Case {
        const char* what;
        std::function<void(rf::UiImage&)> setup;
        Vec2 rectSize;                    // canvas units, centred at (540, 960): pixel centre (270, 480)
        std::vector<Vec2> painted, bare;  // pixel offsets from the centre, y up
    };
    // Rect sizes halve on screen. The 400 wide bar covers offsets -100 to 100, and a quarter of it
    // ends at -50: -60 is painted, -40 is bare.
    const Case cases[] = {
        {"a bar a quarter full grows from the left",
         [](rf::UiImage& i) { i.fillAmount = 0.25f; },
         {400, 40},
         {{-90, 0}, {-60, 0}},
         {{-40, 0}, {60, 0}}},
        {"a radial quarter starts at twelve o'clock, clockwise",
         [](rf::UiImage& i) {
             // A quarter turn clockwise from the top fills just the upper right quadrant, so the
             // bare points lie in the other three.
             i.fillAmount = 0.25f;
             i.fillMode = rf::UiFill::Radial;
         },
         {200, 200},
         {{20, 30}, {40, 10}},
         {{-20, 30}, {-30, -30}, {30, -30}}},
        {"a capsule sprite kept at two to one",
         [](rf::UiImage& i) {
             // The square is 200 pixels wide, so at two to one the capsule is 100 high and ends at
             // offsets of 50: 40 is painted and 70 is bare. Stretched, in the next case, it
             // reaches 100 and covers 70 too.
             i.sprite = rf::SpriteId(rf::SpriteShape::Capsule);
             i.preserveAspect = true;
         },
         {400, 400},
         {{0, 0}, {0, 40}},
         {{0, 70}, {0, -70}}},
        {"a capsule sprite stretched to its rect",
         [](rf::UiImage& i) { i.sprite = rf::SpriteId(rf::SpriteShape::Capsule); },
         {400, 400},
         {{0, 0}, {0, 70}},
         {}},
        {"an empty fill draws nothing", [](rf::UiImage& i) { i.fillAmount = 0.0f; }, {400, 400}, {}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = ui("Image", UiRect::anchored({0.5f, 0.5f}, {0, 0}, c.rectSize));
        c.setup(o.add<rf::UiImage>(yellow));
        draw();
        for (const Vec2 p : c.painted) EXPECT_TRUE(isColour(at(Vec2{270, 480} + p), yellow)) << p.x << ", " << p.y;
        for (const Vec2 p : c.bare) EXPECT_TRUE(isColour(at(Vec2{270, 480} + p), ground)) << p.x << ", " << p.y;
        // The next case checks bare points in the same place, so this image must be gone by its
        // first draw.
        o.destroy();
    }
}

TEST_F(UiDrawTest, PanelsThatStayPutAreCopiedFromPicturesThatLookTheSame) {
    // The uneven offset puts the centre at (271.65, 480.85) on screen, between pixels, where a
    // copied picture could most easily differ from direct drawing.
    SceneObject& panel = ui("Panel", UiRect::anchored({0.5f, 0.5f}, {3.3f, 1.7f}, {500, 300}));
    auto& image = panel.add<rf::UiImage>(rowfall::ui_palette::kPanelRaised, 40.0f);
    image.shadow = rf::UiShadow{};
    draw();  // the first time it is drawn directly: nothing says yet that it stays
    EXPECT_EQ(painter->cachedPictureCount(), 0u);
    const rf::Image direct = rf::readPixels(target->renderer());
    // Nothing moved since the first draw, so this time the panel is turned into pictures; the
    // third draw must reuse them without adding more.
    draw();
    EXPECT_EQ(painter->cachedPictureCount(), 2u) << "its shadow and its body";
    draw();
    EXPECT_EQ(painter->cachedPictureCount(), 2u);
    const rf::Image copied = rf::readPixels(target->renderer());
    int worst = 0;
    // The shifts 8, 16 and 24 pick out the three colour channels; the lowest byte, alpha, is left
    // out.
    for (std::size_t i = 0; i < direct.rgba.size(); ++i)
        for (int shift = 8; shift < 32; shift += 8)
            worst = std::max(worst,
                             std::abs(int((direct.rgba[i] >> shift) & 0xFFu) - int((copied.rgba[i] >> shift) & 0xFFu)));
    EXPECT_LE(worst, 10) << "the same to the eye";

    // One that grows every frame (an opening animation) is drawn directly, as it is now.
    SceneObject& grower = ui("Grower", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 100}));
    grower.add<rf::UiImage>(Color{1, 1, 0}, 10.0f).shadow = rf::UiShadow{};
    for (int i = 0; i < 5; ++i) {
        grower.setLocalScale({1.0f + float(i) * 0.3f, 1.0f + float(i) * 0.3f, 1.0f});
        draw();
        // Half the width grows through 25, 32.5, 40, 47.5 and 55 pixels, while the sample sits at
        // 20, 27, 34, 41 and 48. From the second step on it lies outside the previous size, so a
        // stale picture would show up here.
        EXPECT_TRUE(isColour(at({270.0f + 20.0f + float(i) * 7.0f, 480}), {1, 1, 0}));
    }
    // The two are still those of the steady panel; the growing one added none.
    EXPECT_EQ(painter->cachedPictureCount(), 2u);
}

TEST_F(UiDrawTest, LabelsRenderTheirTextureOnlyWhenTheTextChanges) {
    rf::TextSystem text;
    if (!text.available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    SceneObject& score = ui("Score", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {600, 200}));
    auto& label = score.add<rf::UiLabel>("1234", 120.0f, Color{1, 1, 1}, true);
    SceneObject& windowRoot = ui("Window", UiRect::stretch());
    auto& window = windowRoot.add<rf::ModalWindow>();
    ui("Title", UiRect::anchored({0.5f, 0.8f}, {0, 0}, {600, 100}), &windowRoot).add<rf::UiLabel>("Paused", 80.0f);

    draw();
    const std::size_t first = text.renderCount();
    for (int i = 0; i < 5; ++i) draw();
    EXPECT_EQ(text.renderCount(), first);

    // The text shows inside the label's rect and nowhere else.
    const UiBox r = score.get<UiRect>()->screenRect();
    // The rect is 300 by 100 pixels, x 120 to 420 and y 430 to 530.
    EXPECT_GT(inkIn(r), 200);
    // The two bands span the full width below and above the rect, each ending a pixel short of it
    // to leave its edge out.
    EXPECT_EQ(inkIn({{0, 0}, {540, r.min.y - 1}}) + inkIn({{0, r.max.y + 1}, {540, 960}}), 0);

    label.text = "1235";
    draw();
    draw();
    EXPECT_EQ(text.renderCount(), first + 1);
    // Assigning equal text must cost nothing, so what counts is the content and not the
    // assignment.
    label.text = "1235";
    draw();
    EXPECT_EQ(text.renderCount(), first + 1);

    window.open();  // the pop-in scales the title every frame without rendering it again
    draw();
    draw();
    draw();
    // Guards the checks around it: had the window already reached full size, the steady count
    // would say nothing about scaling.
    ASSERT_LT(windowRoot.localScale().x, 0.99f) << "still popping in";
    const std::size_t opening = text.renderCount();
    // One render for "1235" and one for the title, which was not rendered while its window was
    // closed.
    EXPECT_EQ(opening, first + 2);
    for (int i = 0; i < 20; ++i) draw();
    EXPECT_EQ(text.renderCount(), opening);

    nlohmann::json obj, root;
    rf::StateReport rep{obj, root};
    label.report(rep);
    EXPECT_EQ(obj["text"], "1235");
    painter.reset();  // its textures go before the fonts
}

}  // namespace
