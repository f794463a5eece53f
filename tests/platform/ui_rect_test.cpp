// UI rects in the real headless engine: anchored and stretched rects on several screens, corners,
// scale and rotation down the hierarchy, preferred sizes, placing at a screen point, and copies of
// a UI tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ui_test_support.h"

namespace {

using rf::SceneObject;
using rf::UiBox;
using rf::UiRect;
using rf::Vec2;
using rf::test::near;
using rf::test::UiTest;

struct ScreenCase {
    Vec2 screen;
    float scale;  // expected pixels per canvas unit
    Vec2 canvas;  // expected canvas size
};

class RectMathTest : public testing::TestWithParam<ScreenCase> {};

// Expected boxes are written in terms of the canvas width W and height H, then multiplied by the
// scale for the pixel queries, so one table of rects serves all the screens.
TEST_P(RectMathTest, AnchoredAndStretchedRectsOnThisScreen) {
    const ScreenCase sc = GetParam();
    rf::Engine engine;
    engine.input().setScreenSize(sc.screen);
    SceneObject& root = engine.create("Canvas");
    auto& canvas = root.add<rf::UiCanvas>();
    // These stop the test at once, since the expected boxes below are built from the same scale
    // and size and would fail for the wrong reason.
    ASSERT_FLOAT_EQ(canvas.scale(), sc.scale);
    ASSERT_TRUE(near(canvas.size(), sc.canvas));
    const float W = sc.canvas.x, H = sc.canvas.y;

    struct Case {
        const char* what;
        UiRect rect;
        UiBox expected;  // canvas units
    };
    // On a 1080 by 1920 canvas the anchors span 540 by 960, so the size is 560 by 860. The pivot
    // lands at (550, 480), which gives the box (270, 50) to (830, 910).
    UiRect apart;
    apart.anchorMin = {0.25f, 0.0f};
    apart.anchorMax = {0.75f, 0.5f};
    apart.sizeDelta = {20.0f, -100.0f};
    apart.anchoredPosition = {10.0f, 0.0f};
    const Case cases[] = {
        {"centred 200x100",
         UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 100}),
         {{W / 2 - 100, H / 2 - 50}, {W / 2 + 100, H / 2 + 50}}},
        {"top-left corner 40 in, pivot at its own top-left",
         UiRect::anchored({0, 1}, {40, -40}, {200, 80}, {0, 1}),
         {{40, H - 120}, {240, H - 40}}},
        {"bottom-right, centre pivot", UiRect::anchored({1, 0}, {-100, 60}, {160, 120}), {{W - 180, 0}, {W - 20, 120}}},
        {"stretched with margins", UiRect::stretch({20, 40, 100, 60}), {{20, 60}, {W - 40, H - 100}}},
        {"top bar across", UiRect::horizontalBand(1.0f, -75.0f, 150.0f, 10.0f, 10.0f), {{10, H - 150}, {W - 10, H}}},
        {"side column", UiRect::verticalBand(0.0f, 50.0f, 100.0f, 200.0f, 0.0f), {{0, 200}, {100, H}}},
        // span (W/2, H/2), size span + delta, pivot at the middle of the anchors plus the offset
        {"anchors apart with size delta", apart, {{W / 4, 50}, {3 * W / 4 + 20, H / 2 - 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = rf::createUiObject(root, c.what, c.rect);
        const UiRect& r = *o.get<UiRect>();
        EXPECT_TRUE(near(r.rectInCanvas(), c.expected));
        // Nothing here is scaled or rotated, so the laid-out rect and the shown rect must agree.
        EXPECT_TRUE(near(r.layoutRect(), c.expected));
        const UiBox px{c.expected.min * sc.scale, c.expected.max * sc.scale};
        EXPECT_TRUE(near(r.screenRect(), px));
        // Corners come in the order bottom-left, top-left, top-right, bottom-right, which is
        // clockwise with y pointing up.
        const auto corners = r.worldCorners();
        EXPECT_TRUE(near(corners[0], px.min));
        EXPECT_TRUE(near(corners[1], {px.min.x, px.max.y}));
        EXPECT_TRUE(near(corners[2], px.max));
        EXPECT_TRUE(near(corners[3], {px.max.x, px.min.y}));
        EXPECT_TRUE(r.containsScreenPoint(px.centre()));
        EXPECT_FALSE(r.containsScreenPoint(px.max + Vec2{2, 2}));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RectMathTest,
                         testing::Values(ScreenCase{{1080, 1920}, 1.0f, {1080, 1920}},  // reference
                                         ScreenCase{{1440, 1920}, 1.0f, {1440, 1920}},  // wider: extends sideways
                                         ScreenCase{{1080, 2400}, 1.0f, {1080, 2400}},  // narrower: extends up
                                         ScreenCase{{540, 1200}, 0.5f, {1080, 2400}},   // small and narrow
                                         ScreenCase{{2160, 3000}, 1.5625f, {1382.4f, 1920}}));  // big and wide

// The centre of the 1080 by 2400 canvas is (540, 1200), so the box is 440..640 by 1150..1250 in
// canvas units and half of that in pixels.
TEST_F(UiTest, CornersOnASmallScreenInPixels) {
    engine.input().setScreenSize({540, 1200});  // scale 0.5, canvas 1080x2400
    SceneObject& o = ui("Box", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 100}));
    const auto c = o.get<UiRect>()->worldCorners();
    EXPECT_TRUE(near(c[0], {220, 575}));
    EXPECT_TRUE(near(c[1], {220, 625}));
    EXPECT_TRUE(near(c[2], {320, 625}));
    EXPECT_TRUE(near(c[3], {320, 575}));
}

// The badge's centre sits (250, 150) from the panel's centre, and the panel's pivot is its centre,
// so offsets from c show directly what a scale or turn of the panel does.
TEST_F(UiTest, ScaleAndRotationCarryDownTheHierarchyAboutEachPivot) {
    SceneObject& panel = ui("Panel", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {600, 400}));
    SceneObject& badge = ui("Badge", UiRect::anchored({1, 1}, {-50, -50}, {100, 100}), &panel);
    const Vec2 c{540, 960};
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{200, 100}, c + Vec2{300, 200}}));

    panel.setLocalScale({0.5f, 0.5f, 1.0f});  // the badge moves halfway to the panel's pivot and halves
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{100, 50}, c + Vec2{150, 100}}));
    EXPECT_TRUE(near(badge.get<UiRect>()->layoutRect(), {c + Vec2{200, 100}, c + Vec2{300, 200}}))
        << "the layout itself does not change";

    // The scales multiply: 0.5 * 2 = 1, so the badge is 100 wide again, but its centre stays at
    // the halved offset (125, 75).
    badge.setLocalScale({2.0f, 2.0f, 1.0f});  // about its own centre: back to 100 wide
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{75, 25}, c + Vec2{175, 125}}));

    badge.setLocalScale({1, 1, 1});
    panel.setLocalScale({1, 1, 1});
    panel.setLocalRotation(90.0f);  // a quarter turn counter-clockwise about the panel's centre
    const auto k = badge.get<UiRect>()->worldCorners();
    // The badge's own bottom-left corner (200, 100) from the centre turns to (-100, 200).
    EXPECT_TRUE(near(k[0], c + Vec2{-100, 200}, 0.05f));
    EXPECT_TRUE(near(k[2], c + Vec2{-200, 300}, 0.05f));
    // After the turn rectInCanvas is the upright box around the turned corners. The wider
    // tolerance leaves room for rounding in the rotation.
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{-200, 200}, c + Vec2{-100, 300}}, 0.05f));
}

// The panel covers (100, 200) to (500, 400). The group has no rect of its own, so the inner
// margins of 10 count from the panel's edges.
TEST_F(UiTest, PlainObjectsBetweenRectsPassTheParentRectThrough) {
    SceneObject& panel = ui("Panel", UiRect::anchored({0, 0}, {300, 300}, {400, 200}));
    SceneObject& group = engine.create("Group", &panel);  // no UiRect
    SceneObject& inner = ui("Inner", UiRect::stretch(rf::UiMargins::all(10)), &group);
    EXPECT_TRUE(near(inner.get<UiRect>()->rectInCanvas(), {{110, 210}, {490, 390}}));
}

// A preferred size of -1 means no preference on that axis, so the rect's own size stands there.
// The box stays centred on (540, 960): a width of 300 gives 390..690.
TEST_F(UiTest, PreferredSizeReplacesTheSizeOutsideALayout) {
    SceneObject& o = ui("Pill", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 100}));
    auto& le = o.add<rf::UiLayoutElement>(300.0f, -1.0f);
    EXPECT_TRUE(near(o.get<UiRect>()->rectInCanvas(), {{390, 910}, {690, 1010}}));
    le.preferredWidth = -1.0f;
    le.preferredHeight = 40.0f;
    EXPECT_TRUE(near(o.get<UiRect>()->rectInCanvas(), {{440, 940}, {640, 980}}));
}

// The counter is shown at 0.5 * 0.8 = 0.4 pixels per unit, so the call has to undo both the canvas
// scale and the parent's scale and offset to hit the target.
TEST_F(UiTest, PlaceAtScreenPointPutsThePivotThereUnderAScaledParent) {
    engine.input().setScreenSize({540, 1200});
    SceneObject& panel = ui("Panel", UiRect::anchored({0.3f, 0.6f}, {20, -40}, {500, 500}));
    panel.setLocalScale({0.8f, 0.8f, 1.0f});
    SceneObject& counter = ui("Counter", UiRect::anchored({0, 0}, {0, 0}, {80, 40}, {0.5f, 0.0f}), &panel);
    for (const Vec2 target : {Vec2{100, 200}, Vec2{270, 600}, Vec2{500, 1100}}) {
        counter.get<UiRect>()->placeAtScreenPoint(target);
        const UiBox r = counter.get<UiRect>()->screenRect();
        EXPECT_TRUE(near({r.centre().x, r.min.y}, target, 0.02f));  // pivot: bottom middle
    }
}

// The template is switched off before it is copied, yet the copy has to take a click, so it must
// come out active and carry the handler that counts into clicks.
TEST_F(UiTest, ClonedUiTreesKeepTheirLayoutAndHandlers) {
    int clicks = 0;
    SceneObject& templ = button("Cell", UiRect::anchored({0, 0}, {100, 100}, {120, 120}), clicks);
    ui("Price", UiRect::stretch(), &templ).add<rf::UiLabel>("50", 40.0f);
    templ.setActive(false);
    SceneObject& copy = engine.clone(templ, {}, 0.0f, canvasObject);
    copy.get<UiRect>()->anchoredPosition = {400, 400};
    EXPECT_TRUE(near(copy.get<UiRect>()->rectInCanvas(), {{340, 340}, {460, 460}}));
    ASSERT_NE(copy.findChild("Price"), nullptr);
    EXPECT_EQ(copy.findChild("Price")->get<rf::UiLabel>()->text, "50");
    click(centreOf(copy));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
