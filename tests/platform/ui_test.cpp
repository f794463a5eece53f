// The user-interface layer in the real headless engine. Sections: rect maths on several screens,
// layouts, buttons and the pointer, windows, animations, drawing (order, text cache), click points,
// and the sample screen written for eyeballing.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "content/palette.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"
#include "platform/scene/engine.h"

namespace {

using rf::Color;
using rf::SceneObject;
using rf::UiBox;
using rf::UiRect;
using rf::Vec2;

using rf::test::kFrame;

::testing::AssertionResult near(Vec2 a, Vec2 b, float tol = 0.01f) {
    // The tolerance holds for x and y separately, not for the distance between the points. A NaN
    // fails the comparison and so counts as a mismatch. The result carries both points, so a
    // failing EXPECT_TRUE prints them.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}
::testing::AssertionResult near(const UiBox& a, const UiBox& b, float tol = 0.01f) {
    // Compares the two corners with the same tolerance, so each of the four edges may be off by
    // that much. The message is written afresh because the corner results are used here as plain
    // yes or no.
    if (near(a.min, b.min, tol) && near(a.max, b.max, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[(" << a.min.x << ", " << a.min.y << ")-(" << a.max.x << ", " << a.max.y
                                         << ")] vs [(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", "
                                         << b.max.y << ")]";
}

/// A headless engine with one canvas on a chosen screen, and a pointer to drive.
class UiTest : public testing::Test {
  protected:
    // The default screen equals the reference size, so one canvas unit is one pixel and the tests
    // can mix the two freely. A test may set another screen size later: the canvas follows it, as
    // the small-screen tests rely on.
    explicit UiTest(Vec2 screen = {1080.0f, 1920.0f}) {
        engine.input().setScreenSize(screen);
        canvasObject = &engine.create("Canvas");
        canvas = &canvasObject->add<rf::UiCanvas>();
    }

    // Without a parent the object goes directly under the canvas. Siblings are drawn and hit in
    // the order they are made, so the order of calls in a test matters.
    SceneObject& ui(const char* name, const UiRect& r, SceneObject* parent = nullptr) {
        return rf::createUiObject(parent ? *parent : *canvasObject, name, r);
    }
    // The handler holds a reference to the caller's counter, so the counter has to live as long as
    // the button can be clicked. The image is what gives the button a surface to be seen and to
    // take the pointer.
    SceneObject& button(const char* name, const UiRect& r, int& clicks, SceneObject* parent = nullptr) {
        SceneObject& o = ui(name, r, parent);
        o.add<rf::UiImage>(rowfall::ui_palette::kGreen, 40.0f);
        o.add<rf::UiButton>([&clicks] { ++clicks; });
        return o;
    }

    // Runs one full frame. The pointer events go in between beginFrame and runFrame, so the
    // scripts and the UI of that same frame see them. With no argument the function is empty and
    // the frame runs without new input.
    void frame(const std::function<void(rf::Input&)>& feed = {}) {
        engine.input().beginFrame();
        if (feed) feed(engine.input());
        engine.runFrame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Each pointer helper takes up one frame, so a press followed by a release spans two frames,
    // and state read in between is that of the frame that handled the press.
    void press(Vec2 at) {
        frame([&](rf::Input& in) { in.pointerDown(at); });
    }
    void move(Vec2 at) {
        frame([&](rf::Input& in) { in.pointerMove(at); });
    }
    void release(Vec2 at) {
        frame([&](rf::Input& in) { in.pointerUp(at); });
    }
    void click(Vec2 at) {
        press(at);
        release(at);
    }
    /// Screen pixel centre of an object as shown.
    static Vec2 centreOf(const SceneObject& o) { return o.get<UiRect>()->screenRect().centre(); }

    // Owns the scene objects and components. The pointers and references kept by the tests refer
    // into it and do not own anything.
    rf::Engine engine;
    SceneObject* canvasObject = nullptr;
    rf::UiCanvas* canvas = nullptr;
};

// ---------------------------------------------------------------- rect maths

struct ScreenCase {
    // The scale is the smaller of width / 1080 and height / 1920, which keeps the whole reference
    // area visible. The other axis then gains units: 540 by 1200 gives min(0.5, 0.625) = 0.5 and a
    // canvas of 1080 by 2400.
    Vec2 screen;
    float scale;  // expected pixels per canvas unit
    Vec2 canvas;  // expected canvas size
};

// Does not build on UiTest, because the screen comes from the parameter and the test makes its own
// engine with it.
class RectMathTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(RectMathTest, AnchoredAndStretchedRectsOnThisScreen) {
    const ScreenCase sc = GetParam();
    rf::Engine engine;
    engine.input().setScreenSize(sc.screen);
    SceneObject& root = engine.create("Canvas");
    auto& canvas = root.add<rf::UiCanvas>();
    // A wrong scale or canvas size would make the boxes below fail as well, so the test stops here
    // with the real cause.
    ASSERT_FLOAT_EQ(canvas.scale(), sc.scale);
    ASSERT_TRUE(near(canvas.size(), sc.canvas));
    const float W = sc.canvas.x, H = sc.canvas.y;

    struct Case {
        // Serves as the failure trace and as the name of the object made for the case.
        const char* what;
        UiRect rect;
        UiBox expected;  // canvas units
    };
    // With anchors apart, sizeDelta is added to the span between them instead of being the size.
    // For a canvas of 1080 by 1920 the size is 540 + 20 by 960 - 100, centred at (540 + 10, 480),
    // so the box runs from (270, 50) to (830, 910).
    UiRect apart;
    apart.anchorMin = {0.25f, 0.0f};
    apart.anchorMax = {0.75f, 0.5f};
    apart.sizeDelta = {20.0f, -100.0f};
    apart.anchoredPosition = {10.0f, 0.0f};
    // The stretch case fixes the order of margins as left, right, top, bottom. The bands take an
    // anchor, the offset of their centre and their thickness, then the margins at their two ends:
    // the side column starts 200 above the bottom and reaches the top.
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
        // Objects from earlier cases stay on the canvas. That does no harm, since the checks read
        // one rect at a time and do not ask which object is on top.
        SceneObject& o = rf::createUiObject(root, c.what, c.rect);
        const UiRect& r = *o.get<UiRect>();
        EXPECT_TRUE(near(r.rectInCanvas(), c.expected));
        EXPECT_TRUE(near(r.layoutRect(), c.expected));
        // The canvas starts at the screen's bottom-left corner, so going from units to pixels is a
        // plain multiplication without an offset.
        const UiBox px{c.expected.min * sc.scale, c.expected.max * sc.scale};
        EXPECT_TRUE(near(r.screenRect(), px));
        // The order is bottom-left, top-left, top-right, bottom-right. Code that picks a corner by
        // its index depends on it.
        const auto corners = r.worldCorners();
        EXPECT_TRUE(near(corners[0], px.min));
        EXPECT_TRUE(near(corners[1], {px.min.x, px.max.y}));
        EXPECT_TRUE(near(corners[2], px.max));
        EXPECT_TRUE(near(corners[3], {px.max.x, px.min.y}));
        EXPECT_TRUE(r.containsScreenPoint(px.centre()));
        // Two pixels beyond the top-right corner is clearly outside, whatever the rule for points
        // exactly on the edge.
        EXPECT_FALSE(r.containsScreenPoint(px.max + Vec2{2, 2}));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RectMathTest,
                         testing::Values(ScreenCase{{1080, 1920}, 1.0f, {1080, 1920}},  // reference
                                         ScreenCase{{1440, 1920}, 1.0f, {1440, 1920}},  // wider: extends sideways
                                         ScreenCase{{1080, 2400}, 1.0f, {1080, 2400}},  // narrower: extends up
                                         ScreenCase{{540, 1200}, 0.5f, {1080, 2400}},   // small and narrow
                                         ScreenCase{{2160, 3000}, 1.5625f, {1382.4f, 1920}}));  // big and wide

TEST_F(UiTest, CornersOnASmallScreenInPixels) {
    // Set after the fixture has made the canvas, so this also shows that the canvas follows a
    // change of screen. The box lies at 440..640 by 1150..1250 units, which halves to the pixels
    // below.
    engine.input().setScreenSize({540, 1200});  // scale 0.5, canvas 1080x2400
    SceneObject& o = ui("Box", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 100}));
    const auto c = o.get<UiRect>()->worldCorners();
    EXPECT_TRUE(near(c[0], {220, 575}));
    EXPECT_TRUE(near(c[1], {220, 625}));
    EXPECT_TRUE(near(c[2], {320, 625}));
    EXPECT_TRUE(near(c[3], {320, 575}));
}

TEST_F(UiTest, ScaleAndRotationCarryDownTheHierarchyAboutEachPivot) {
    SceneObject& panel = ui("Panel", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {600, 400}));
    // Anchored to the panel's top-right corner, which is (300, 200) from its centre. The offset of
    // -50 on both axes puts the badge's centre at (250, 150) from the panel's centre.
    SceneObject& badge = ui("Badge", UiRect::anchored({1, 1}, {-50, -50}, {100, 100}), &panel);
    const Vec2 c{540, 960};
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{200, 100}, c + Vec2{300, 200}}));

    panel.setLocalScale({0.5f, 0.5f, 1.0f});  // the badge moves halfway to the panel's pivot and halves
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{100, 50}, c + Vec2{150, 100}}));
    EXPECT_TRUE(near(badge.get<UiRect>()->layoutRect(), {c + Vec2{200, 100}, c + Vec2{300, 200}}))
        << "the layout itself does not change";

    // The badge's centre stays at the halved offset (125, 75) while its own scale cancels the
    // panel's: 100 * 0.5 * 2 = 100, so it reaches 50 to each side.
    badge.setLocalScale({2.0f, 2.0f, 1.0f});  // about its own centre: back to 100 wide
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{75, 25}, c + Vec2{175, 125}}));

    // Both scales go back to 1 first, so the corners below show the rotation alone.
    badge.setLocalScale({1, 1, 1});
    panel.setLocalScale({1, 1, 1});
    panel.setLocalRotation(90.0f);  // a quarter turn counter-clockwise about the panel's centre
    const auto k = badge.get<UiRect>()->worldCorners();
    // The badge's own bottom-left corner (200, 100) from the centre turns to (-100, 200).
    EXPECT_TRUE(near(k[0], c + Vec2{-100, 200}, 0.05f));
    // A quarter turn takes (x, y) to (-y, x), so the top-right corner (300, 200) goes to (-200,
    // 300). The corner index stays with the badge's own corner, not with the place it has on the
    // screen.
    EXPECT_TRUE(near(k[2], c + Vec2{-200, 300}, 0.05f));
    // Shown as an upright box, so its minimum mixes the coordinates of different turned corners.
    EXPECT_TRUE(near(badge.get<UiRect>()->rectInCanvas(), {c + Vec2{-200, 200}, c + Vec2{-100, 300}}, 0.05f));
}

TEST_F(UiTest, PlainObjectsBetweenRectsPassTheParentRectThrough) {
    SceneObject& panel = ui("Panel", UiRect::anchored({0, 0}, {300, 300}, {400, 200}));
    SceneObject& group = engine.create("Group", &panel);  // no UiRect
    // Stretches against the nearest ancestor that has a rect. The panel covers (100, 200) to (500,
    // 400), and 10 off each side gives the expected box.
    SceneObject& inner = ui("Inner", UiRect::stretch(rf::UiMargins::all(10)), &group);
    EXPECT_TRUE(near(inner.get<UiRect>()->rectInCanvas(), {{110, 210}, {490, 390}}));
}

TEST_F(UiTest, PreferredSizeReplacesTheSizeOutsideALayout) {
    SceneObject& o = ui("Pill", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 100}));
    // A negative preferred size leaves that axis to the rect. Here the width becomes 300 and the
    // height stays 100, both about the centre (540, 960).
    auto& le = o.add<rf::UiLayoutElement>(300.0f, -1.0f);
    EXPECT_TRUE(near(o.get<UiRect>()->rectInCanvas(), {{390, 910}, {690, 1010}}));
    // No frame runs between this change and the check, so the rect has to be worked out from the
    // current values when it is read.
    le.preferredWidth = -1.0f;
    le.preferredHeight = 40.0f;
    EXPECT_TRUE(near(o.get<UiRect>()->rectInCanvas(), {{440, 940}, {640, 980}}));
}

TEST_F(UiTest, PlaceAtScreenPointPutsThePivotThereUnderAScaledParent) {
    engine.input().setScreenSize({540, 1200});
    SceneObject& panel = ui("Panel", UiRect::anchored({0.3f, 0.6f}, {20, -40}, {500, 500}));
    panel.setLocalScale({0.8f, 0.8f, 1.0f});
    // The pivot at the bottom middle differs from the centre on purpose: a call that placed the
    // centre would miss the target by half the counter's height.
    SceneObject& counter = ui("Counter", UiRect::anchored({0, 0}, {0, 0}, {80, 40}, {0.5f, 0.0f}), &panel);
    for (const Vec2 target : {Vec2{100, 200}, Vec2{270, 600}, Vec2{500, 1100}}) {
        // The panel's scale of 0.8 and the canvas scale of 0.5 make 0.4 pixels per unit, so the 80
        // by 40 counter shows as 32 by 16 pixels. Both scales and the panel's own position have to
        // be undone to find the offset.
        counter.get<UiRect>()->placeAtScreenPoint(target);
        const UiBox r = counter.get<UiRect>()->screenRect();
        EXPECT_TRUE(near({r.centre().x, r.min.y}, target, 0.02f));  // pivot: bottom middle
    }
}

// ---------------------------------------------------------------- layouts

TEST_F(UiTest, HorizontalLayoutPlacesChildrenLeftToRightWithPaddingAndSpacing) {
    // Pivot and position at the origin make the row's own coordinates equal to canvas coordinates,
    // so the expected numbers can be read straight off the padding.
    SceneObject& row = ui("Row", UiRect::anchored({0, 0}, {0, 0}, {1000, 200}, {0, 0}));
    auto& layout = row.add<rf::UiHorizontalLayout>();
    layout.padding = {20, 30, 10, 10};  // inner: x 20..970, y 10..190
    layout.spacing = 10;
    layout.childAlignment = {0.0f, 0.5f};
    SceneObject& a = ui("A", UiRect::anchored({0.5f, 0.5f}, {999, 999}, {100, 50}), &row);  // position ignored
    SceneObject& b = ui("B", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 50}), &row);
    // The preferred size of 200 by 100 replaces the rect's 100 by 50 inside the layout, as it does
    // outside one.
    b.add<rf::UiLayoutElement>(200.0f, 100.0f);
    SceneObject& hidden = ui("Hidden", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 50}), &row);
    hidden.setActive(false);
    // Left to its own anchors: centred 10 in from the row's corner (1000, 200), it covers
    // 970..1010 and so sticks out past both the padding and the row.
    SceneObject& free = ui("Free", UiRect::anchored({1, 1}, {-10, -10}, {40, 40}), &row);
    free.add<rf::UiLayoutElement>().ignoreLayout = true;
    SceneObject& c = ui("C", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {80, 60}), &row);

    // A starts at the left padding and is centred between 10 and 190, so its height of 50 gives
    // 75..125. B follows after 120 + 10 and C after 330 + 10, as if the two children between them
    // were not there.
    EXPECT_TRUE(near(a.get<UiRect>()->rectInCanvas(), {{20, 75}, {120, 125}}));
    EXPECT_TRUE(near(b.get<UiRect>()->rectInCanvas(), {{130, 50}, {330, 150}}));
    EXPECT_TRUE(near(c.get<UiRect>()->rectInCanvas(), {{340, 70}, {420, 130}})) << "the inactive child takes no room";
    EXPECT_TRUE(near(free.get<UiRect>()->rectInCanvas(), {{970, 170}, {1010, 210}})) << "placed by its own anchors";

    // Centred block, children filling the row's thickness, the free length shared by those without a width.
    layout.childAlignment = {0.5f, 0.5f};
    // Changing the layout's fields is enough: the next read of a child's rect uses them, without a
    // frame in between.
    layout.fillAcross = true;
    layout.shareFreeSpace = true;
    // free length: 950 - 2 * 10 spacing - 200 (B) = 730, shared by A and C
    EXPECT_TRUE(near(a.get<UiRect>()->rectInCanvas(), {{20, 10}, {385, 190}}));
    // Both of B's sizes are preferred ones, so it is neither widened nor stretched across. A and C
    // get 730 / 2 = 365 each, which is why B starts at 20 + 365 + 10 = 395.
    EXPECT_TRUE(near(b.get<UiRect>()->rectInCanvas(), {{395, 50}, {595, 150}})) << "B keeps its preferred height";
    EXPECT_TRUE(near(c.get<UiRect>()->rectInCanvas(), {{605, 10}, {970, 190}}));

    // With sharing off there is free length again, so the alignment decides where the block of
    // children goes.
    layout.shareFreeSpace = false;
    layout.fillAcross = false;
    // block 100 + 200 + 80 + 20 = 400 wide, centred in 950: starts at 20 + 275
    EXPECT_TRUE(near(a.get<UiRect>()->rectInCanvas().min, {295, 75}));
}

TEST_F(UiTest, VerticalLayoutsOfRowsMakeAGrid) {
    // A shop grid: a column of rows, each row three cells sharing its width.
    SceneObject& grid = ui("Grid", UiRect::anchored({0, 0}, {0, 0}, {640, 440}, {0, 0}));
    // A vertical layout places its first child at the top, although y grows upward. The first row
    // therefore gets the larger y values.
    auto& column = grid.add<rf::UiVerticalLayout>();
    column.padding = rf::UiMargins::all(20);
    column.spacing = 20;
    column.fillAcross = true;
    column.shareFreeSpace = true;
    std::vector<SceneObject*> cells;
    for (int r = 0; r < 2; ++r) {
        // The rows' 10 by 10 and the cells' 1 by 1 are placeholders. Filling across and sharing
        // the free space replace them on both axes.
        SceneObject& row = ui("Row", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {10, 10}), &grid);
        auto& h = row.add<rf::UiHorizontalLayout>();
        h.spacing = 20;
        h.fillAcross = true;
        h.shareFreeSpace = true;
        for (int c = 0; c < 3; ++c) cells.push_back(&ui("Cell", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {1, 1}), &row));
    }
    // inner 600 x 400; rows 190 tall from the top; cells (600 - 40) / 3 wide
    const float w = 560.0f / 3.0f;
    // Row height is (400 - 20) / 2 = 190, so the first row spans 230..420 and the second 20..210.
    // Both layouts are resolved together: a cell's rect depends on its row's, which depends on the
    // grid's.
    EXPECT_TRUE(near(cells[0]->get<UiRect>()->rectInCanvas(), {{20, 230}, {20 + w, 420}}));
    EXPECT_TRUE(near(cells[2]->get<UiRect>()->rectInCanvas(), {{620 - w, 230}, {620, 420}}));
    // Index 4 is the middle cell of the second row. It starts one cell width and one gap in from
    // the left padding: 20 + w + 20.
    EXPECT_TRUE(near(cells[4]->get<UiRect>()->rectInCanvas(), {{40 + w, 20}, {40 + 2 * w, 210}}));
}

// ---------------------------------------------------------------- buttons and the pointer

/// Records, in its per-frame hook (before the UI system's pass), whether the UI owns the pointer.
class PointerProbe : public rf::Script<PointerProbe> {
  public:
    // One entry for each frame in which the pointer went down, so its length also tells how many
    // presses the game saw.
    std::vector<bool> seen;
    void onFrame() override {
        // Asks during the script hook, the moment at which game code decides whether a press is
        // meant for it. The answer has to be right already then, not only once the UI has handled
        // the frame.
        if (engine().input().pointerPressed()) seen.push_back(rf::UiSystem::of(engine()).pointerOverUi());
    }
};

TEST_F(UiTest, AClickIsAPressAndAReleaseOverTheSameButton) {
    int clicks = 0;
    SceneObject& play = button("Play", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 160}), clicks);
    const Vec2 centre = centreOf(play);
    // The button reaches 200 to each side of its centre, so 300 is clearly off it.
    const Vec2 outside = centre + Vec2{300, 0};

    click(centre);
    // Idle frames after the release show that the click is not delivered a second time.
    frames(3);
    EXPECT_EQ(clicks, 1);
    // A clicked button becomes the selected object.
    EXPECT_EQ(rf::uiSystem().selected(), &play);

    press(centre);  // press inside, drag out, let go outside
    move(outside);
    release(outside);
    EXPECT_EQ(clicks, 1);

    press(outside);  // press outside, let go inside
    move(centre);
    release(centre);
    EXPECT_EQ(clicks, 1);

    // What counts is the button that was pressed and where the pointer is at the release, not the
    // way between them.
    press(centre);  // out and back in before letting go still counts
    move(outside);
    move(centre);
    release(centre);
    EXPECT_EQ(clicks, 2);

    // Both events arrive before the frame runs, so the pointer is already up when the UI looks.
    // The press and the release have to be remembered, or quick taps would be lost.
    frame([&](rf::Input& in) {  // a tap inside one frame
        in.pointerDown(centre);
        in.pointerUp(centre);
    });
    EXPECT_EQ(clicks, 3);

    // The flag is read at the time of the click, so a button can be switched off and on between
    // presses.
    play.get<rf::UiButton>()->interactable = false;
    click(centre);
    EXPECT_EQ(clicks, 3) << "a non-interactable button does nothing";
    play.get<rf::UiButton>()->interactable = true;
    // Clearing the handler leaves an empty std::function. Calling one throws, so the button has to
    // check before it calls.
    play.get<rf::UiButton>()->onClick = nullptr;
    click(centre);  // an empty handler is allowed
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, TheTopmostElementUnderThePointerWins) {
    struct Case {
        const char* what;
        int backOrder, frontOrder;  // canvas sorting orders (same canvas when both are 0)
        bool separateCanvases;
        // Exactly one of the two expects a click in each case: a press goes to a single button and
        // does not pass on to the one behind.
        int expectBack, expectFront;
    };
    const Case cases[] = {
        {"later sibling is drawn on top", 0, 0, false, 0, 1},
        {"higher canvas order wins whatever the creation order", 5, 0, true, 1, 0},
        {"equal canvas orders: the later canvas", 0, 0, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case, so canvases and sorting orders from an earlier case cannot
        // decide the result.
        rf::Engine e;
        e.input().setScreenSize({1080, 1920});
        SceneObject& c1 = e.create("C1");
        c1.add<rf::UiCanvas>().sortingOrder = c.backOrder;
        // Both buttons go on the first canvas unless the case asks for a second one.
        SceneObject* c2 = &c1;
        if (c.separateCanvases) {
            c2 = &e.create("C2");
            c2->add<rf::UiCanvas>().sortingOrder = c.frontOrder;
        }
        int back = 0, front = 0;
        SceneObject& b = rf::createUiObject(c1, "Back", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 400}));
        b.add<rf::UiImage>(Color{1, 0, 0});
        b.add<rf::UiButton>([&] { ++back; });
        // Shifted 100 to the right: Back covers x 340..740 and Front 440..840, so the point at 560
        // lies on both.
        SceneObject& f = rf::createUiObject(*c2, "Front", UiRect::anchored({0.5f, 0.5f}, {100, 0}, {400, 400}));
        f.add<rf::UiImage>(Color{0, 0, 1});
        f.add<rf::UiButton>([&] { ++front; });
        const Vec2 overlap{560, 960};
        // Two frames, the press and then the release at the same point, make up one click.
        for (bool down : {true, false}) {
            e.input().beginFrame();
            down ? e.input().pointerDown(overlap) : e.input().pointerUp(overlap);
            e.runFrame(kFrame);
        }
        EXPECT_EQ(back, c.expectBack);
        EXPECT_EQ(front, c.expectFront);
    }
}

TEST_F(UiTest, PressesOnChildrenGoToTheButtonAndCoveringElementsBlock) {
    int clicks = 0;
    SceneObject& shop = button("Shop", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 160}), clicks);
    SceneObject& icon = ui("Icon", UiRect::anchored({0, 0.5f}, {70, 0}, {80, 80}), &shop);
    // The icon's image takes the pointer itself. Since it is not a button, the press goes up to
    // the nearest button above it in the hierarchy.
    icon.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Cart), Color{});
    SceneObject& label = ui("Label", UiRect::stretch(), &shop);
    label.add<rf::UiLabel>("SHOP", 60.0f);
    click(centreOf(icon));
    click(centreOf(label));
    EXPECT_EQ(clicks, 2);

    // A faded (non-interactable) button on top still covers the one below.
    int covered = 0;
    // Made after the shop button, so it lies on top, and it covers x 440..640 and with it the
    // shop's centre at 540.
    SceneObject& cover = button("Cover", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 200}), covered);
    cover.get<rf::UiButton>()->interactable = false;
    click(centreOf(shop));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(covered, 0);
    // An inactive object no longer covers anything, so the same point reaches the shop again.
    cover.setActive(false);
    click(centreOf(shop));
    EXPECT_EQ(clicks, 3);

    // A plain panel that takes the pointer blocks too; a label does not.
    SceneObject& panel = ui("Panel", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 200}));
    // There is no button on this panel or above it, so a press on it ends there and does not fall
    // through to the shop.
    auto& panelImage = panel.add<rf::UiImage>(rowfall::ui_palette::kPanel, 24.0f);
    click(centreOf(shop));
    EXPECT_EQ(clicks, 3);
    // The image stays visible but lets the pointer through. This is the setting for decoration
    // laid over controls.
    panelImage.raycastTarget = false;
    click(centreOf(shop));
    EXPECT_EQ(clicks, 4);
}

TEST_F(UiTest, GameInputSeesWhetherThePressLandedOnTheUi) {
    int clicks = 0;
    SceneObject& pause = button("Pause", UiRect::anchored({1, 1}, {-100, -100}, {120, 120}), clicks);
    auto& probe = engine.create("Game").add<PointerProbe>();
    // One frame without a press, so the scene has settled and the probe has recorded nothing yet.
    frame();
    press(centreOf(pause));
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    // Who owns a gesture is decided at the press. Without this rule, a drag that starts on a
    // button would begin to steer the game once it left it.
    move({540, 500});  // dragging off the button: the gesture still belongs to the UI
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    // The release still belongs to the UI in its own frame, so the game does not take it for the
    // end of a gesture on the board.
    release({540, 500});
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    frame();
    EXPECT_FALSE(rf::uiSystem().pointerOverUi()) << "pointer up over the board";
    press({540, 500});  // on the board
    EXPECT_FALSE(rf::uiSystem().pointerOverUi());
    release({540, 500});
    // Two presses, two entries: the first on the button, the second on the board. Moves and
    // releases add none.
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false})) << "known in the hooks that run before the UI pass";
    // The press on the button was let go elsewhere and the other was not on it, so nothing was
    // clicked.
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, PressedButtonsShrinkAndDarkenAndOffButtonsFade) {
    int clicks = 0;
    SceneObject& b = button("Go", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 200}), clicks);
    UiRect& r = *b.get<UiRect>();
    frame();
    EXPECT_FLOAT_EQ(r.feedbackScale(), 1.0f);
    press(centreOf(b));
    // The change is animated. Ten frames are enough for it to arrive, so the checks compare with
    // the end values and not with a step on the way.
    frames(10);
    EXPECT_NEAR(r.feedbackScale(), 0.94f, 1e-4f);
    EXPECT_NEAR(r.feedbackDarken(), 0.82f, 1e-4f);
    // 400 * 0.94 = 376 pixels at this screen's scale of 1. The feedback is part of the shown rect,
    // while the object's own scale is left alone.
    EXPECT_NEAR(r.screenRect().width(), 400.0f * 0.94f, 0.1f) << "the shown rect shrinks about the pivot";
    EXPECT_TRUE(near(r.screenRect().centre(), {540, 960}));
    EXPECT_TRUE(b.get<rf::UiButton>()->pressed());
    // The pointer is still down here. The look follows whether letting go now would click, not
    // whether the gesture has ended.
    move({100, 100});
    frames(10);
    EXPECT_FALSE(b.get<rf::UiButton>()->pressed()) << "dragged off: shows released";
    EXPECT_FLOAT_EQ(r.feedbackScale(), 1.0f);
    release({100, 100});

    // Fading takes a little longer than the press effect, hence 15 frames each way.
    b.get<rf::UiButton>()->interactable = false;
    frames(15);
    EXPECT_NEAR(r.feedbackAlpha(), 0.45f, 1e-4f);
    b.get<rf::UiButton>()->interactable = true;
    frames(15);
    EXPECT_FLOAT_EQ(r.feedbackAlpha(), 1.0f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, ButtonsRemovedOrSwitchedOffMidPressDoNotClick) {
    int clicks = 0;
    SceneObject& b = button("Go", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 200}), clicks);
    // Taken while the button exists, because the releases below still need the point after the
    // button is gone.
    const Vec2 at = centreOf(b);
    press(at);
    // Switched off between press and release: the click depends on the button's state at the
    // release, not only on the press.
    b.get<rf::UiButton>()->setEnabled(false);
    release(at);
    EXPECT_EQ(clicks, 0);
    b.get<rf::UiButton>()->setEnabled(true);

    press(at);
    // The UI still has this button down as the pressed one. The move and the release after it must
    // cope with an object that no longer exists.
    b.destroy();
    frame([&](rf::Input& in) { in.pointerMove(at); });
    release(at);
    EXPECT_EQ(clicks, 0);

    // A handler that destroys its own button and opens nothing else is fine.
    SceneObject& self = button("Self", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 200}), clicks);
    // The handler runs inside the UI's own pass and removes the button that is being handled, so
    // that pass must not rely on the button once the handler returns.
    self.get<rf::UiButton>()->onClick = [&] {
        ++clicks;
        self.destroy();
    };
    click(centreOf(self));
    // Another frame lets the removal run its course before the selection is looked at.
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rf::uiSystem().selected(), nullptr) << "the selection empties with its object";
}

// ---------------------------------------------------------------- windows

/// A window with a panel and a close button, laid over a button on the screen below.
class WindowTest : public UiTest {
  protected:
    // Builds the scene in drawing order: first the button below, then the window's root over the
    // whole canvas with the panel and the close button inside. The window component goes on the
    // root, whose children become its contents.
    WindowTest() {
        below = &button("Below", UiRect::anchored({0.5f, 0.2f}, {0, 0}, {500, 160}), belowClicks);
        windowRoot = &ui("SettingsWindow", UiRect::stretch());
        panel = &ui("Panel", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {800, 900}), windowRoot);
        // The panel's surface takes presses that miss the close button, so they do not count as
        // presses on the backdrop.
        panel->add<rf::UiImage>(rowfall::ui_palette::kPanel, 48.0f);
        closeButton = &button("Close", UiRect::anchored({0.5f, 0}, {0, 140}, {400, 140}), closeClicks, panel);
        window = &windowRoot->add<rf::ModalWindow>();
        window->onOpened = [this] { ++opened; };
        window->onClosed = [this] { ++closed; };
        // Replaces the counting handler that button() has set, so the count is kept by hand here
        // before the window is asked to close.
        closeButton->get<rf::UiButton>()->onClick = [this] {
            ++closeClicks;
            window->close();
        };
    }
    // The handlers write to these through this, so they can be read at any time between frames.
    int belowClicks = 0, closeClicks = 0, opened = 0, closed = 0;
    SceneObject* below = nullptr;
    SceneObject* windowRoot = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* closeButton = nullptr;
    rf::ModalWindow* window = nullptr;
};

TEST_F(WindowTest, OpensAndClosesFullyWhileTheGameIsPaused) {
    // Stops game time. The window still has to open and close, so its animation must run on
    // unscaled time.
    engine.time().setScale(0.0f);
    // The window hides its contents during its first frame. Its root stays active, since the
    // window's own component sits there and has to be found to be opened.
    frame();
    EXPECT_TRUE(windowRoot->activeInHierarchy()) << "the root stays findable";
    EXPECT_EQ(engine.findByName("SettingsWindow"), windowRoot);
    EXPECT_FALSE(panel->activeInHierarchy());
    // The search by name skips inactive objects, so nothing inside a closed window can be found.
    EXPECT_EQ(engine.findByName("Close"), nullptr);

    window->open();
    // The request shows in isOpen at once, while the contents only appear when the frame has run.
    EXPECT_TRUE(window->isOpen());
    frame();
    EXPECT_TRUE(panel->activeInHierarchy());
    const float firstScale = windowRoot->localScale().x;
    // The pop-in begins near 0.85 of the full size. One frame in it has moved on a little but must
    // still be well short of 1.
    EXPECT_GE(firstScale, 0.85f);
    EXPECT_LT(firstScale, 0.95f) << "pops in from small";
    EXPECT_EQ(opened, 0);
    float biggest = 0.0f;
    // Follows the largest scale over the animation, since the overshoot lies between two frames
    // whose numbers the test does not fix.
    for (int i = 0; i < 20; ++i) {
        frame();
        biggest = std::max(biggest, windowRoot->localScale().x);
    }
    EXPECT_GT(biggest, 1.0f) << "OutBack overshoots a little";
    // Reported once, when the animation has ended, not at the request.
    EXPECT_EQ(opened, 1);
    EXPECT_FLOAT_EQ(windowRoot->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(window->visibility(), 1.0f);

    click(centreOf(*closeButton));
    EXPECT_EQ(closeClicks, 1);
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(panel->activeInHierarchy()) << "still shrinking";
    // Far enough into the closing for its values to have changed, and short of its end.
    frames(3);
    // The backdrop fades, the window itself stays solid as it shrinks: nothing shows through it.
    EXPECT_TRUE(window->closing());
    EXPECT_LT(window->visibility(), 1.0f);
    EXPECT_FLOAT_EQ(window->windowOpacity(), 1.0f);
    EXPECT_LT(windowRoot->localScale().x, 0.95f);
    // By now the closing is done: the contents are hidden again, and the root's scale is back at
    // 1, so the next opening starts from a clean state.
    frames(9);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_TRUE(windowRoot->activeInHierarchy());
    EXPECT_FLOAT_EQ(windowRoot->localScale().x, 1.0f);
    EXPECT_FALSE(window->visible());
    EXPECT_DOUBLE_EQ(engine.time().now(), 0.0) << "no game time passed";
}

TEST_F(WindowTest, AnOpenWindowBlocksEverythingBelowIt) {
    const Vec2 belowAt = centreOf(*below);
    std::string error;
    // Shows that the point is free while the window is closed, so the refusal further down is due
    // to the window alone.
    ASSERT_TRUE(rf::uiSystem().clickPoint("Below", error).has_value()) << error;

    window->open();
    frames(20);
    click(belowAt);
    EXPECT_EQ(belowClicks, 0);
    EXPECT_FALSE(rf::uiSystem().clickPoint("Below", error).has_value());
    EXPECT_EQ(error, "'Below' is covered by an open window");
    // This corner lies outside the panel, so it is the backdrop, spread over the screen, that
    // receives the press.
    press({20, 20});  // the backdrop takes a press anywhere
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    release({20, 20});
    EXPECT_TRUE(window->isOpen()) << "tapping the backdrop closes only when asked to";

    // The block holds for what lies below the window. Its own buttons can still be looked up and
    // clicked.
    const auto at = rf::uiSystem().clickPoint("Close", error);
    ASSERT_TRUE(at.has_value()) << error;
    click(*at);
    EXPECT_EQ(closeClicks, 1);
    // Sent right after the click that closed the window. Someone tapping quickly does not have to
    // wait for the animation.
    click(belowAt);
    EXPECT_EQ(belowClicks, 1) << "a closing window no longer blocks";

    // Opening again here also shows that a window can be reused after it was closed.
    window->closeOnBackdrop = true;
    window->open();
    frames(20);
    click({20, 20});
    EXPECT_FALSE(window->isOpen());
}

TEST_F(WindowTest, TheLatestWindowIsOnTopAndTakesTheInput) {
    SceneObject& confirmRoot = ui("ConfirmWindow", UiRect::stretch());
    int yes = 0;
    // Placed at (540, 1260), which the settings panel also covers, so only the order of the
    // windows decides who gets a press there.
    SceneObject& yesButton = button("Yes", UiRect::anchored({0.5f, 0.5f}, {0, 300}, {300, 120}), yes, &confirmRoot);
    auto& confirm = confirmRoot.add<rf::ModalWindow>();
    // One frame so that both windows hide their contents before either is opened.
    frame();
    EXPECT_FALSE(yesButton.activeInHierarchy());

    // The settings window lies earlier in the hierarchy than the confirm window, yet opens later.
    confirm.open();
    frame();
    window->open();
    frames(20);
    // The window opened last is on top, whatever its place in the hierarchy. If the hierarchy
    // decided, the confirm window would win here.
    EXPECT_EQ(rf::uiSystem().topWindow(), window);
    std::string error;
    EXPECT_FALSE(rf::uiSystem().clickPoint("Yes", error).has_value());
    EXPECT_EQ(error, "'Yes' is covered by an open window");
    click(centreOf(yesButton));  // over the settings panel: the panel takes it, not the window below
    EXPECT_EQ(yes, 0);

    window->close();
    // The close request is applied in this frame. The window goes on shrinking after it but is no
    // longer the top one.
    frame();
    EXPECT_EQ(rf::uiSystem().topWindow(), &confirm);
    // The press goes to the confirm window, which is now the one in charge, and it has nothing but
    // its backdrop at this point.
    click(centreOf(*closeButton));  // the closing window neither takes nor blocks
    EXPECT_EQ(closeClicks, 0);
    click(centreOf(yesButton));
    EXPECT_EQ(yes, 1);
}

TEST_F(WindowTest, RequestsApplyAtTheEndOfTheFrameInOrder) {
    window->open();
    // The last request wins for isOpen, and both are applied in order at the end of the frame, so
    // the opening is undone before it can finish or report.
    window->close();  // changed its mind in the same frame
    EXPECT_FALSE(window->isOpen());
    frames(30);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(panel->activeInHierarchy());

    window->open();
    frames(3);
    // The closing starts from wherever the pop-in has got to. Since that opening did not finish,
    // it reports nothing.
    window->close();  // during the pop-in
    frames(3);
    window->open();  // during the scale-out
    frames(30);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(panel->activeInHierarchy());
    // Only the last opening ran to its end. The closing it interrupted is not reported either, so
    // code that pairs the two callbacks sees one opening and no closing.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FLOAT_EQ(windowRoot->localScale().x, 1.0f);

    nlohmann::json obj, root;
    // The report writes into JSON objects that belong to the caller: one for the component, one
    // for the whole state.
    rf::StateReport r{obj, root};
    window->report(r);
    EXPECT_EQ(obj["open"], true);
}

TEST_F(WindowTest, ChildrenAddedAfterTheWindowHideOnTheFirstFrame) {
    // Joins the root when the window component is already there. The contents are therefore taken
    // from the children present at the first frame, not from those at the time the component was
    // added.
    SceneObject& late = ui("Late", UiRect::stretch(), windowRoot);
    frame();
    EXPECT_FALSE(late.activeInHierarchy());
    window->open();
    frame();
    EXPECT_TRUE(late.activeInHierarchy());
}

// ---------------------------------------------------------------- animations

TEST_F(UiTest, AnimationsPlayWhileOnAndPutTheObjectBackWhenOff) {
    // One animation, the clock it uses, and whether it is expected to move while game time stands
    // still. Pulse and Spin appear with both clocks, so the unscaled flag itself is tested too.
    struct Case {
        rf::UiAnimationKind kind;
        bool unscaled;
        bool moves;  // at time scale 0
    };
    const Case cases[] = {
        {rf::UiAnimationKind::Pulse, false, false}, {rf::UiAnimationKind::Pulse, true, true},
        {rf::UiAnimationKind::Bob, true, true},     {rf::UiAnimationKind::Spin, true, true},
        {rf::UiAnimationKind::Blink, true, true},   {rf::UiAnimationKind::Spin, false, false},
    };
    engine.time().setScale(0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.unscaled);
        SceneObject& o = ui("Star", UiRect::anchored({0.5f, 0.5f}, {10, 20}, {100, 100}));
        // The resting state is deliberately uneven: scale 1.5, rotation 10, offset 20 and alpha
        // 0.8. An animation that put back 1, 0 and full alpha instead of the saved values would be
        // caught.
        o.setLocalScale({1.5f, 1.5f, 1.0f});
        o.setLocalRotation(10.0f);
        auto& img = o.add<rf::UiImage>(Color{1, 1, 0, 0.8f});
        // Bob gets 30 where the other kinds get 0.5, since it moves the rect's position and the
        // others change a scale, an angle or an alpha. The last argument is the length of a cycle
        // in seconds.
        auto& anim = o.add<rf::UiAnimation>(c.kind, c.kind == rf::UiAnimationKind::Bob ? 30.0f : 0.5f, 1.0f);
        anim.unscaledTime = c.unscaled;
        // Holds one value for each kind: scale for Pulse, rotation for Spin, the y offset for Bob
        // and alpha for Blink. A change in any one of them counts as movement.
        const auto state = [&] {
            return std::vector<float>{o.localScale().x, o.localRotation(), o.get<UiRect>()->anchoredPosition.y,
                                      img.color.a};
        };
        const std::vector<float> before = state();
        frames(20);  // a third of the cycle
        EXPECT_EQ(state() != before, c.moves);
        anim.setEnabled(false);
        // Compared exactly and without another frame, so the saved values must be written back at
        // once. Undoing the motion by arithmetic would leave rounding errors.
        EXPECT_EQ(state(), before);
        anim.setEnabled(true);
        frames(7);
        o.setActive(false);
        EXPECT_EQ(state(), before) << "deactivating restores too";
        // Removed, with a frame to finish the removal, so the next case starts with its own object
        // alone.
        o.destroy();
        frame();
    }
}

// ---------------------------------------------------------------- drawing

/// Draws frames headless through the RenderSystem, as the app does.
class UiDrawTest : public UiTest {
  protected:
    // Half the reference size on both axes gives a scale of 0.5, so canvas sizes are halved when
    // counting pixels.
    UiDrawTest() : UiTest({540.0f, 960.0f}) {}
    // Done here and not in the constructor because ASSERT_NE returns from the function, which a
    // constructor does not allow. If it fails, GoogleTest skips the test body, so no test runs
    // without a target.
    void SetUp() override {
        target = rf::SurfaceTarget::create(540, 960);
        ASSERT_NE(target, nullptr);
        painter = std::make_unique<rf::Painter>(target->renderer());
        render = &engine.addSystem<rf::RenderSystem>();
    }
    void TearDown() override {
        // The painter draws through the target's renderer and has to go before it. Resetting it
        // again after a test has already done so does nothing.
        painter.reset();
        target.reset();
    }
    void draw() {
        // The frame comes first, so layout, windows and animations are up to date when the picture
        // is made.
        frame();
        render->draw(*painter);
    }
    /// The colour at a screen pixel given bottom-left, y up.
    [[nodiscard]] Color at(Vec2 screenPx) const {
        const rf::Image img = rf::readPixels(target->renderer());
        // The image's rows count from the top, so y is turned over: y = 0 reads row 959 of 960. A
        // pixel holds red in its highest byte, then green and blue. The lowest byte is left out.
        const std::uint32_t p = img.at(int(screenPx.x), img.h - 1 - int(screenPx.y));
        return Color::bytes(int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF));
    }
    /// Bright pixels within a screen box (bottom-left origin).
    [[nodiscard]] int inkIn(const UiBox& box) const {
        const rf::Image img = rf::readPixels(target->renderer());
        int n = 0;
        // The box is cut to the image, and its upper bounds are not included, so two boxes that
        // share an edge do not count a pixel twice.
        for (int y = std::max(0, int(box.min.y)); y < std::min(img.h, int(box.max.y)); ++y)
            for (int x = std::max(0, int(box.min.x)); x < std::min(img.w, int(box.max.x)); ++x) {
                const std::uint32_t p = img.at(x, img.h - 1 - y);
                // The darkest of the three channels must be above 200, so near-white text counts
                // while a strong colour such as yellow, with no blue, does not.
                if (std::min({p >> 24, (p >> 16) & 0xFFu, (p >> 8) & 0xFFu}) > 200) ++n;
            }
        return n;
    }
    std::unique_ptr<rf::SurfaceTarget> target;
    std::unique_ptr<rf::Painter> painter;
    // Belongs to the engine, unlike the target and the painter above, so TearDown leaves it alone.
    rf::RenderSystem* render = nullptr;
};

bool isColour(Color c, Color want) {
    // A tolerance of 0.05 is about 12 steps of 255, enough for rounding and blending. Alpha is not
    // compared.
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
    // The three columns at 200, 300 and 400 are covered by Back alone, by both, and by Front
    // alone.
    EXPECT_TRUE(isColour(at({200, 480}), red));
    EXPECT_TRUE(isColour(at({300, 480}), blue)) << "later siblings over earlier ones and their children";
    EXPECT_TRUE(isColour(at({400, 480}), blue));
    // Hiding Front uncovers the child, which was drawn earlier than Front and therefore lay
    // beneath it.
    front.setActive(false);
    draw();
    EXPECT_TRUE(isColour(at({270, 480}), green)) << "children over their parent";
    front.setActive(true);

    // A second canvas with a lower sorting order goes under the first, though created later.
    SceneObject& under = engine.create("Under");
    under.add<rf::UiCanvas>().sortingOrder = -1;
    // Covers the whole canvas in white, so a wrong order would hide everything else, and the
    // corner at (20, 20) shows that it is drawn at all.
    rf::createUiObject(under, "Floor", UiRect::stretch()).add<rf::UiImage>(Color{1, 1, 1});
    draw();
    EXPECT_TRUE(isColour(at({20, 20}), {1, 1, 1}));
    EXPECT_TRUE(isColour(at({200, 480}), red));

    // An open window is drawn over its dim backdrop, over everything else of its canvas.
    SceneObject& root = ui("Window", UiRect::stretch());
    // Black at half strength halves whatever lies below it: white becomes 0.5 grey and full red
    // becomes 0.5 red, as checked further down.
    root.addWith<rf::ModalWindow>([](rf::ModalWindow& w) { w.backdropColor = Color{0, 0, 0, 0.5f}; });
    SceneObject& windowPanel = ui("Panel", UiRect::anchored({0.5f, 0.9f}, {0, 0}, {300, 200}), &root);
    windowPanel.add<rf::UiImage>(green);
    // Shares its centre with the window's panel, at pixel (270, 864), and comes later in the
    // hierarchy. By plain order it would be drawn over the panel.
    ui("AfterTheWindow", UiRect::anchored({0.5f, 0.9f}, {0, 0}, {600, 100})).add<rf::UiImage>(blue);
    root.get<rf::ModalWindow>()->open();
    for (int i = 0; i < 30; ++i) frame();
    draw();
    EXPECT_TRUE(isColour(at({20, 20}), {0.5f, 0.5f, 0.5f})) << "white floor under the backdrop";
    EXPECT_TRUE(isColour(at({200, 480}), {0.5f, 0, 0}));
    EXPECT_TRUE(isColour(at({270, 864}), green)) << "the window over a later sibling";
}

TEST_F(UiDrawTest, ImagesFillAndKeepTheirProportionsWhereAsked) {
    const Color yellow{1, 1, 0};
    // No camera is made in this test, so this is the colour expected wherever no image has
    // painted.
    const Color ground = rowfall::ui_palette::kBackground;
    struct Case {
        const char* what;
        std::function<void(rf::UiImage&)> setup;
        Vec2 rectSize;                    // canvas units, centred at (540, 960): pixel centre (270, 480)
        // Points are kept some pixels away from the expected edges, so smoothing at the border
        // does not matter.
        std::vector<Vec2> painted, bare;  // pixel offsets from the centre, y up
    };
    // At scale 0.5 the bar is 200 pixels long and starts at -100, so a quarter ends at -50: -60 is
    // painted and -40 is bare. The capsule kept at two to one in a 200 pixel square is 100 high,
    // so it holds 40 but not 70. Stretched, it reaches 100 and holds 70.
    const Case cases[] = {
        {"a bar a quarter full grows from the left",
         [](rf::UiImage& i) { i.fillAmount = 0.25f; },
         {400, 40},
         {{-90, 0}, {-60, 0}},
         {{-40, 0}, {60, 0}}},
        {"a radial quarter starts at twelve o'clock, clockwise",
         [](rf::UiImage& i) {
             i.fillAmount = 0.25f;
             i.fillMode = rf::UiFill::Radial;
         },
         {200, 200},
         {{20, 30}, {40, 10}},
         {{-20, 30}, {-30, -30}, {30, -30}}},
        {"a capsule sprite kept at two to one",
         [](rf::UiImage& i) {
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
        // The case's setup changes the image after it was added, before the first drawing reads
        // it.
        c.setup(o.add<rf::UiImage>(yellow));
        draw();
        for (const Vec2 p : c.painted) EXPECT_TRUE(isColour(at(Vec2{270, 480} + p), yellow)) << p.x << ", " << p.y;
        for (const Vec2 p : c.bare) EXPECT_TRUE(isColour(at(Vec2{270, 480} + p), ground)) << p.x << ", " << p.y;
        // Removed so that its pixels cannot pass for those of the next case, which is drawn at the
        // same centre.
        o.destroy();
    }
}

TEST_F(UiDrawTest, PanelsThatStayPutAreCopiedFromPicturesThatLookTheSame) {
    // The odd offset puts the panel between whole pixels, at 271.65 across, so the copied picture
    // is compared in the position where a shift would show most easily.
    SceneObject& panel = ui("Panel", UiRect::anchored({0.5f, 0.5f}, {3.3f, 1.7f}, {500, 300}));
    auto& image = panel.add<rf::UiImage>(rowfall::ui_palette::kPanelRaised, 40.0f);
    image.shadow = rf::UiShadow{};
    draw();  // the first time it is drawn directly: nothing says yet that it stays
    EXPECT_EQ(painter->cachedPictureCount(), 0u);
    // Kept as the reference: the panel as it looks when it is drawn directly, before any cached
    // picture exists.
    const rf::Image direct = rf::readPixels(target->renderer());
    draw();
    EXPECT_EQ(painter->cachedPictureCount(), 2u) << "its shadow and its body";
    draw();
    // A third drawing adds nothing, so the same two pictures are used again.
    EXPECT_EQ(painter->cachedPictureCount(), 2u);
    const rf::Image copied = rf::readPixels(target->renderer());
    int worst = 0;
    // Takes the largest difference over all pixels in red, green and blue. The shift starts at 8
    // to leave out the lowest byte. Both images come from the same target, so their sizes match.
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
        // Half the square is 25 + 7.5 * i pixels, and the probe at 20 + 7 * i stays just inside. A
        // picture kept from the step before would be too small from the second step on: 27 lies
        // outside 25.
        EXPECT_TRUE(isColour(at({270.0f + 20.0f + float(i) * 7.0f, 480}), {1, 1, 0}));
    }
    // Still the panel's two pictures: a size that changes from frame to frame must not fill the
    // cache with pictures that are used once.
    EXPECT_EQ(painter->cachedPictureCount(), 2u);
}

TEST_F(UiDrawTest, LabelsRenderTheirTextureOnlyWhenTheTextChanges) {
    // Local to the test, so it is gone before TearDown runs. That is why the painter is reset by
    // hand at the end.
    rf::TextSystem text;
    if (!text.available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    SceneObject& score = ui("Score", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {600, 200}));
    auto& label = score.add<rf::UiLabel>("1234", 120.0f, Color{1, 1, 1}, true);
    SceneObject& windowRoot = ui("Window", UiRect::stretch());
    auto& window = windowRoot.add<rf::ModalWindow>();
    // Hidden with its window in the first frame, so its text is not rendered yet and is missing
    // from the first count.
    ui("Title", UiRect::anchored({0.5f, 0.8f}, {0, 0}, {600, 100}), &windowRoot).add<rf::UiLabel>("Paused", 80.0f);

    draw();
    // The counts below are compared with this one, so the test does not depend on how much was
    // rendered for the first picture.
    const std::size_t first = text.renderCount();
    for (int i = 0; i < 5; ++i) draw();
    EXPECT_EQ(text.renderCount(), first);

    // The text shows inside the label's rect and nowhere else.
    const UiBox r = score.get<UiRect>()->screenRect();
    EXPECT_GT(inkIn(r), 200);
    // The two bands span the full width below and above the label and stay one pixel off its
    // edges. Any bright pixel there would be text that spilled out.
    EXPECT_EQ(inkIn({{0, 0}, {540, r.min.y - 1}}) + inkIn({{0, r.max.y + 1}, {540, 960}}), 0);

    label.text = "1235";
    draw();
    draw();
    // Two drawings but one rendering, since the second one finds the new text ready.
    EXPECT_EQ(text.renderCount(), first + 1);
    // Assigning an equal text is not a change: what counts is the content, not the assignment.
    label.text = "1235";
    draw();
    EXPECT_EQ(text.renderCount(), first + 1);

    window.open();  // the pop-in scales the title every frame without rendering it again
    draw();
    draw();
    draw();
    // Makes sure that the frames just drawn really were at changing scales. If the pop-in were
    // over, the count below would prove nothing.
    ASSERT_LT(windowRoot.localScale().x, 0.99f) << "still popping in";
    const std::size_t opening = text.renderCount();
    // One rendering for "1235" and one for the window's title when it first shows. The title's
    // scaled drawings use that same texture.
    EXPECT_EQ(opening, first + 2);
    for (int i = 0; i < 20; ++i) draw();
    EXPECT_EQ(text.renderCount(), opening);

    nlohmann::json obj, root;
    rf::StateReport rep{obj, root};
    label.report(rep);
    EXPECT_EQ(obj["text"], "1235");
    painter.reset();  // its textures go before the fonts
}

// ---------------------------------------------------------------- click points

TEST_F(UiTest, ClickPointsNameTheCentreOrSayWhyNot) {
    engine.input().setScreenSize({540, 1200});  // scale 0.5, canvas 1080x2400
    int clicks = 0;
    button("Play", UiRect::anchored({0.5f, 0}, {0, 300}, {400, 200}), clicks);
    // Hidden and Off lie at the same place, which does not matter, because one is inactive and the
    // other is asked for by name.
    SceneObject& hidden = button("Hidden", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 100}), clicks);
    hidden.setActive(false);
    SceneObject& off = button("Off", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 100}), clicks);
    off.get<rf::UiButton>()->interactable = false;
    // A label inside a button stands for that button, so asking for it gives the button's answer
    // with the label's own name in the message.
    ui("OffLabel", UiRect::stretch(), &off).add<rf::UiLabel>("x", 40);
    engine.create("Loose");  // not under a canvas

    std::string error;
    // The point comes in screen pixels, ready to be fed to the pointer: canvas (540, 300) at scale
    // 0.5 is (270, 150).
    const auto at = rf::uiSystem().clickPoint("Play", error);
    ASSERT_TRUE(at.has_value()) << error;
    EXPECT_TRUE(near(*at, {270, 150}));
    click(*at);
    EXPECT_EQ(clicks, 1);

    struct Case {
        const char* name;
        const char* error;
    };
    // A missing name, an inactive object and one outside a canvas share one message. A button that
    // is switched off has its own, since it can be seen but not used.
    for (const Case c :
         {Case{"Nope", "no active UI object named 'Nope'"}, Case{"Hidden", "no active UI object named 'Hidden'"},
          Case{"Loose", "no active UI object named 'Loose'"}, Case{"Off", "'Off' is not interactable"},
          Case{"OffLabel", "'OffLabel' is not interactable"}}) {
        // Emptied first, so a message left over from the case before cannot pass for this one.
        error.clear();
        EXPECT_FALSE(rf::uiSystem().clickPoint(c.name, error).has_value()) << c.name;
        EXPECT_EQ(error, c.error);
    }

    // Several objects share a name: the first one that can be clicked.
    int second = 0;
    // The first object of this name is not interactable, so the search has to go on to this one
    // instead of stopping with an error. Its centre (100, 100) halves to (50, 50).
    button("Off", UiRect::anchored({0, 0}, {100, 100}, {100, 100}), second);
    const auto shared = rf::uiSystem().clickPoint("Off", error);
    ASSERT_TRUE(shared.has_value()) << error;
    EXPECT_TRUE(near(*shared, {50, 50}));

    nlohmann::json obj, root;
    rf::StateReport rep{obj, root};
    off.get<rf::UiButton>()->report(rep);
    EXPECT_EQ(obj["interactable"], false);
}

TEST_F(UiTest, ClonedUiTreesKeepTheirLayoutAndHandlers) {
    int clicks = 0;
    SceneObject& templ = button("Cell", UiRect::anchored({0, 0}, {100, 100}, {120, 120}), clicks);
    ui("Price", UiRect::stretch(), &templ).add<rf::UiLabel>("50", 40.0f);
    // Switched off the way a template is kept out of sight. The copy must nevertheless be active,
    // or the click below would not reach it.
    templ.setActive(false);
    SceneObject& copy = engine.clone(templ, {}, 0.0f, canvasObject);
    // Moves the copy away from its template. A size of 120 about (400, 400) gives 340..460, so the
    // size was copied while the position is its own.
    copy.get<UiRect>()->anchoredPosition = {400, 400};
    EXPECT_TRUE(near(copy.get<UiRect>()->rectInCanvas(), {{340, 340}, {460, 460}}));
    ASSERT_NE(copy.findChild("Price"), nullptr);
    EXPECT_EQ(copy.findChild("Price")->get<rf::UiLabel>()->text, "50");
    click(centreOf(copy));
    // The copied handler refers to the same counter as the template's, so a click on the copy
    // shows up here.
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------- the sample screen
// A home screen with a modal over it, written to $ROWFALL_UI_PNG or /tmp/rowfall_ui.png (and the
// home screen alone beside it, "_home.png") so the look can be judged by eye.

TEST(UiShowcase, WritesSampleScreen) {
    namespace pal = rowfall::ui_palette;
    rf::Engine engine;
    // The scale is min(0.5, 0.5625) = 0.5, which makes the canvas 1080 by 2160 units, 240 more
    // than the reference height.
    const Vec2 screen{540, 1080};  // a little narrower than the reference: the canvas extends upward
    engine.input().setScreenSize(screen);
    auto target = rf::SurfaceTarget::create(int(screen.x), int(screen.y));
    ASSERT_NE(target, nullptr);
    rf::TextSystem text;
    // Locals are destroyed in reverse order, so the painter goes before the text system and the
    // target it draws with.
    auto painter = std::make_unique<rf::Painter>(target->renderer());
    auto& render = engine.addSystem<rf::RenderSystem>();
    engine.create("Camera").add<rf::Camera>().background = pal::kBackground;

    SceneObject& canvasObj = engine.create("Canvas");
    canvasObj.add<rf::UiCanvas>();
    // Shortens the calls below. The return type is spelled out because a lambda would otherwise
    // return a copy of the object instead of a reference.
    const auto make = [&](SceneObject& parent, const char* name, const UiRect& r) -> SceneObject& {
        return rf::createUiObject(parent, name, r);
    };
    const rf::UiShadow soft{};
    // The offset is in canvas units with y up, so -4 drops the shadow below the text.
    const rf::UiShadow textShadow{{0, -4}, Color{0, 0, 0, 0.35f}, 0};

    // Top bar: star count and settings.
    SceneObject& bar = make(canvasObj, "TopBar", UiRect::horizontalBand(1.0f, -90.0f, 120.0f, 40.0f, 40.0f));
    SceneObject& stars = make(bar, "Stars", UiRect::anchored({0, 0.5f}, {130, 0}, {260, 96}));
    stars.add<rf::UiImage>(pal::kPanel, 48.0f);
    make(stars, "StarIcon", UiRect::anchored({0, 0.5f}, {52, 0}, {60, 60}))
        .add<rf::UiImage>(rf::SpriteShape::Star, pal::kYellow);
    auto& starText =
        make(stars, "StarText", UiRect::stretch({96, 24, 0, 0})).add<rf::UiLabel>("1,250", 44.0f, pal::kText, true);
    starText.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    // Its centre lies 48 in from the right edge and it is 96 wide, so it ends flush with the bar.
    // A radius of 48 turns the square into a circle.
    SceneObject& gear = make(bar, "Settings", UiRect::anchored({1, 0.5f}, {-48, 0}, {96, 96}));
    gear.add<rf::UiImage>(pal::kPanel, 48.0f);
    gear.add<rf::UiButton>();
    make(gear, "GearIcon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {56, 56}))
        .add<rf::UiImage>(rf::SpriteShape::Gear, pal::kTextMuted);

    // Title and best score.
    auto& title = make(canvasObj, "Title", UiRect::anchored({0.5f, 0.75f}, {0, 60}, {900, 200}))
                      .add<rf::UiLabel>("ROWFALL", 150.0f, pal::kText, true);
    title.shadow = rf::UiShadow{{0, -8}, pal::kViolet.withAlpha(0.55f), 0};
    // Shares the title's anchor at three quarters of the height, so the two move together on
    // taller screens. It hangs 90 below the anchor while the title sits 60 above.
    SceneObject& best = make(canvasObj, "Best", UiRect::anchored({0.5f, 0.75f}, {0, -90}, {420, 90}));
    best.add<rf::UiImage>(pal::kPanel, 45.0f);
    make(best, "Crown", UiRect::anchored({0, 0.5f}, {60, 0}, {52, 52}))
        .add<rf::UiImage>(rf::SpriteShape::Crown, pal::kYellow);
    auto& bestText = make(best, "BestText", UiRect::stretch({100, 30, 0, 0}))
                         .add<rf::UiLabel>("BEST  348", 40.0f, pal::kTextMuted, true);
    bestText.alignment = {rf::HAlign::Centre, rf::VAlign::Middle};

    // Two pill buttons with icons, low on the screen where thumbs reach.
    SceneObject& column = make(canvasObj, "Buttons", UiRect::anchored({0.5f, 0.0f}, {0, 520}, {640, 360}));
    auto& layout = column.add<rf::UiVerticalLayout>();
    // 160 + 40 + 160 fills the column's height of 360 exactly. Play is made first and therefore
    // stands on top.
    layout.spacing = 40;
    layout.fillAcross = true;
    const auto pill = [&](const char* name, const char* label, rf::SpriteShape icon, Color fill, Color ink) {
        SceneObject& b = make(column, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, {640, 160}));
        // A radius of 80 is half the pill's height, so both have to change together to keep the
        // ends round.
        auto& img = b.add<rf::UiImage>(fill, 80.0f);
        img.shadow = soft;
        b.add<rf::UiButton>();
        make(b, "Icon", UiRect::anchored({0, 0.5f}, {100, 0}, {72, 72})).add<rf::UiImage>(icon, ink);
        make(b, "Label", UiRect::stretch({120, 120, 0, 0})).add<rf::UiLabel>(label, 64.0f, ink, true);
        return &b;
    };
    pill("Play", "PLAY", rf::SpriteShape::Play, pal::kGreen, pal::kInk);
    pill("Daily", "DAILY", rf::SpriteShape::Calendar, pal::kViolet, pal::kText);

    // The modal: a level-up card with a progress bar.
    SceneObject& windowRoot = make(canvasObj, "RewardWindow", UiRect::stretch());
    SceneObject& card = make(windowRoot, "Card", UiRect::anchored({0.5f, 0.5f}, {0, 120}, {820, 700}));
    auto& cardImage = card.add<rf::UiImage>(pal::kPanelRaised, 56.0f);
    cardImage.shadow = rf::UiShadow{{0, -18}, Color{0, 0, 0, 0.45f}, 30};
    SceneObject& ribbon = make(card, "Ribbon", UiRect::horizontalBand(1.0f, -80.0f, 160.0f));
    ribbon.add<rf::UiImage>(pal::kPink, 56.0f);
    // The band is the ribbon's lowest 56 units, as high as the corner radius, so it covers just
    // the rounded part. Made before the heading, it stays under the text.
    make(ribbon, "Square", UiRect::horizontalBand(0.0f, 28.0f, 56.0f))
        .add<rf::UiImage>(pal::kPink);  // squares the lower corners
    make(ribbon, "Heading", UiRect::stretch()).add<rf::UiLabel>("LEVEL UP!", 72.0f, pal::kText, true).shadow =
        textShadow;
    SceneObject& badge = make(card, "Badge", UiRect::anchored({0.5f, 1.0f}, {0, -270}, {140, 140}));
    badge.add<rf::UiImage>(rf::SpriteShape::Circle, pal::kYellow).shadow =
        rf::UiShadow{{0, -8}, Color{0, 0, 0, 0.3f}, 0};
    make(badge, "Star", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {84, 84}))
        .add<rf::UiImage>(rf::SpriteShape::Star, Color{1, 1, 1});
    make(card, "Caption", UiRect::anchored({0.5f, 1.0f}, {0, -395}, {700, 60}))
        .add<rf::UiLabel>("Next ball skin", 42.0f, pal::kTextMuted);
    SceneObject& track = make(card, "Track", UiRect::anchored({0.5f, 1.0f}, {0, -470}, {660, 60}));
    track.add<rf::UiImage>(pal::kTrack, 30.0f);
    // 7 off each side leaves 646 by 46. The radius of 23 is half that height and also the track's
    // 30 less the inset.
    SceneObject& fill = make(track, "Fill", UiRect::stretch(rf::UiMargins::all(7)));
    auto& fillImage = fill.add<rf::UiImage>(pal::kYellow, 23.0f);
    // Paints about 439 of the 646 units from the left. The text "68%" is set separately and does
    // not follow this value.
    fillImage.fillAmount = 0.68f;
    make(track, "Percent", UiRect::stretch()).add<rf::UiLabel>("68%", 34.0f, pal::kInk, true);
    SceneObject& collect = make(card, "Collect", UiRect::anchored({0.5f, 0.0f}, {0, 100}, {460, 124}));
    collect.add<rf::UiImage>(pal::kGreen, 62.0f).shadow = soft;
    collect.add<rf::UiButton>();
    make(collect, "Label", UiRect::stretch()).add<rf::UiLabel>("COLLECT", 52.0f, pal::kInk, true);
    auto& window = windowRoot.add<rf::ModalWindow>();

    const char* env = std::getenv("ROWFALL_UI_PNG");
    // A null or an empty variable leads to the temporary folder, with the process id in the name
    // so that parallel runs keep apart.
    const std::string path =
        env && *env
            ? env
            : (std::filesystem::temp_directory_path() / ("rowfall_ui_" + std::to_string(::getpid()) + ".png")).string();
    // Cuts four characters only when the path ends in ".png", so a path without that ending keeps
    // its whole name before the suffix.
    const std::string homePath = path.substr(0, path.size() - (path.ends_with(".png") ? 4 : 0)) + "_home.png";

    // The closed window hides its card in the first of these frames. Without them the card would
    // show in the picture of the home screen.
    for (int i = 0; i < 2; ++i) {
        engine.input().beginFrame();
        engine.runFrame(kFrame);
    }
    render.draw(*painter);
    ASSERT_TRUE(rf::savePng(target->renderer(), homePath));

    // Set after the home picture and before the opening, so the window has to animate on unscaled
    // time here as well.
    engine.time().setScale(0.0f);  // the game pauses behind a window
    window.open();
    // More frames than the pop-in takes, so the card is at its full size and the backdrop fully
    // dimmed when the picture is drawn.
    for (int i = 0; i < 30; ++i) {
        engine.input().beginFrame();
        engine.runFrame(kFrame);
    }
    ASSERT_FALSE(window.closing());
    render.draw(*painter);
    ASSERT_TRUE(rf::savePng(target->renderer(), path));
    if (!env || !*env) {  // kept only when asked for
        std::filesystem::remove(path);
        std::filesystem::remove(homePath);
    }
    // Reached after both pictures were made, so a machine without the font still runs the drawing
    // and saving and then reports a skip instead of a pass.
    if (!text.available()) GTEST_SKIP() << "written without text: no DejaVu font installed";
}

}  // namespace
