// Buttons and the pointer: what makes a click, which element takes it, press feedback, buttons that
// go away mid-press, and the click points scripts use.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/ui_test_support.h"

namespace {

using rf::Color;
using rf::SceneObject;
using rf::UiRect;
using rf::Vec2;
using rf::test::kFrame;
using rf::test::near;
using rf::test::UiTest;

/// Records, in its per-frame hook (before the UI system's pass), whether the UI owns the pointer.
class PointerProbe : public rf::Script<PointerProbe> {
  public:
    // Gains one entry for each frame that begins a press; frames that only drag or release add
    // none.
    std::vector<bool> seen;
    void onFrame() override {
        if (engine().input().pointerPressed()) seen.push_back(rf::UiSystem::of(engine()).pointerOverUi());
    }
};

TEST_F(UiTest, AClickIsAPressAndAReleaseOverTheSameButton) {
    int clicks = 0;
    // The button reaches 200 pixels either side of its centre, so the point 300 to the right lies
    // 100 pixels outside it.
    SceneObject& play = button("Play", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 160}), clicks);
    const Vec2 centre = centreOf(play);
    const Vec2 outside = centre + Vec2{300, 0};

    click(centre);
    // Further frames without input show that one click is not reported again.
    frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rf::uiSystem().selected(), &play);

    press(centre);  // press inside, drag out, let go outside
    move(outside);
    release(outside);
    EXPECT_EQ(clicks, 1);

    // The press decides which button may be clicked; arriving over a button with the pointer
    // already down is not enough.
    press(outside);  // press outside, let go inside
    move(centre);
    release(centre);
    EXPECT_EQ(clicks, 1);

    press(centre);  // out and back in before letting go still counts
    move(outside);
    move(centre);
    release(centre);
    EXPECT_EQ(clicks, 2);

    // By the time the UI pass runs the pointer is up again, so the pass has to work from the press
    // and release of that frame, not from whether the pointer is held.
    frame([&](rf::Input& in) {  // a tap inside one frame
        in.pointerDown(centre);
        in.pointerUp(centre);
    });
    EXPECT_EQ(clicks, 3);

    play.get<rf::UiButton>()->interactable = false;
    click(centre);
    EXPECT_EQ(clicks, 3) << "a non-interactable button does nothing";
    play.get<rf::UiButton>()->interactable = true;
    play.get<rf::UiButton>()->onClick = nullptr;
    click(centre);  // an empty handler is allowed
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, TheTopmostElementUnderThePointerWins) {
    struct Case {
        const char* what;
        int backOrder, frontOrder;  // canvas sorting orders (same canvas when both are 0)
        bool separateCanvases;
        int expectBack, expectFront;
    };
    const Case cases[] = {
        {"later sibling is drawn on top", 0, 0, false, 0, 1},
        {"higher canvas order wins whatever the creation order", 5, 0, true, 1, 0},
        {"equal canvas orders: the later canvas", 0, 0, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an engine of its own, so no canvas of the fixture or of an earlier case
        // takes part in the sorting.
        rf::Engine e;
        e.input().setScreenSize({1080, 1920});
        SceneObject& c1 = e.create("C1");
        c1.add<rf::UiCanvas>().sortingOrder = c.backOrder;
        // Without a second canvas both buttons are children of the first one, and sibling order
        // alone decides.
        SceneObject* c2 = &c1;
        if (c.separateCanvases) {
            c2 = &e.create("C2");
            c2->add<rf::UiCanvas>().sortingOrder = c.frontOrder;
        }
        int back = 0, front = 0;
        SceneObject& b = rf::createUiObject(c1, "Back", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 400}));
        b.add<rf::UiImage>(Color{1, 0, 0});
        b.add<rf::UiButton>([&] { ++back; });
        SceneObject& f = rf::createUiObject(*c2, "Front", UiRect::anchored({0.5f, 0.5f}, {100, 0}, {400, 400}));
        f.add<rf::UiImage>(Color{0, 0, 1});
        f.add<rf::UiButton>([&] { ++front; });
        // Back spans x 340 to 740 and Front 440 to 840, so x 560 lies in both and exactly one of
        // them must take the click.
        const Vec2 overlap{560, 960};
        // Press and release go in as two separate frames. They are fed in by hand because this
        // engine is not the fixture's.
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
    // The icon and the label have no button of their own, so a press on them has to find its way
    // up to the shop button.
    SceneObject& icon = ui("Icon", UiRect::anchored({0, 0.5f}, {70, 0}, {80, 80}), &shop);
    icon.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Cart), Color{});
    SceneObject& label = ui("Label", UiRect::stretch(), &shop);
    label.add<rf::UiLabel>("SHOP", 60.0f);
    click(centreOf(icon));
    click(centreOf(label));
    EXPECT_EQ(clicks, 2);

    // A faded (non-interactable) button on top still covers the one below.
    int covered = 0;
    SceneObject& cover = button("Cover", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 200}), covered);
    // The cover is centred on the shop button and was created later, so it lies on top of the
    // point being clicked. Being non-interactable stops its own click without letting the press
    // through; only deactivating it uncovers the shop.
    cover.get<rf::UiButton>()->interactable = false;
    click(centreOf(shop));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(covered, 0);
    cover.setActive(false);
    click(centreOf(shop));
    EXPECT_EQ(clicks, 3);

    // A plain panel that takes the pointer blocks too; a label does not.
    SceneObject& panel = ui("Panel", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {200, 200}));
    auto& panelImage = panel.add<rf::UiImage>(rowfall::ui_palette::kPanel, 24.0f);
    click(centreOf(shop));
    EXPECT_EQ(clicks, 3);
    // The panel stays on top and visible; clearing this flag only takes it out of the search for
    // the pointer's target.
    panelImage.raycastTarget = false;
    click(centreOf(shop));
    EXPECT_EQ(clicks, 4);
}

TEST_F(UiTest, GameInputSeesWhetherThePressLandedOnTheUi) {
    int clicks = 0;
    // Anchored to the top right corner, the button is centred at (980, 1820), far from the board
    // point (540, 500).
    SceneObject& pause = button("Pause", UiRect::anchored({1, 1}, {-100, -100}, {120, 120}), clicks);
    auto& probe = engine.create("Game").add<PointerProbe>();
    frame();
    press(centreOf(pause));
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    move({540, 500});  // dragging off the button: the gesture still belongs to the UI
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    release({540, 500});
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    // Ownership lasts through the frame of the release and is dropped in the next one, so game
    // code that reacts to a release can still tell whose gesture it was.
    frame();
    EXPECT_FALSE(rf::uiSystem().pointerOverUi()) << "pointer up over the board";
    press({540, 500});  // on the board
    EXPECT_FALSE(rf::uiSystem().pointerOverUi());
    release({540, 500});
    // Two presses give two entries: the one on the pause button, then the one on the board.
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false})) << "known in the hooks that run before the UI pass";
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, PressedButtonsShrinkAndDarkenAndOffButtonsFade) {
    int clicks = 0;
    SceneObject& b = button("Go", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 200}), clicks);
    UiRect& r = *b.get<UiRect>();
    frame();
    EXPECT_FLOAT_EQ(r.feedbackScale(), 1.0f);
    press(centreOf(b));
    // Ten frames are enough for the feedback to settle at its end values.
    frames(10);
    EXPECT_NEAR(r.feedbackScale(), 0.94f, 1e-4f);
    EXPECT_NEAR(r.feedbackDarken(), 0.82f, 1e-4f);
    // 400 * 0.94 is 376, so the shown rect runs from 352 to 728 and its centre stays at 540.
    EXPECT_NEAR(r.screenRect().width(), 400.0f * 0.94f, 0.1f) << "the shown rect shrinks about the pivot";
    EXPECT_TRUE(near(r.screenRect().centre(), {540, 960}));
    EXPECT_TRUE(b.get<rf::UiButton>()->pressed());
    move({100, 100});
    frames(10);
    EXPECT_FALSE(b.get<rf::UiButton>()->pressed()) << "dragged off: shows released";
    // The scale must come back to 1 itself and not stop just short of it, which the looser checks
    // above would accept.
    EXPECT_FLOAT_EQ(r.feedbackScale(), 1.0f);
    release({100, 100});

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
    // Taken before the button is destroyed, because the point is still needed afterwards.
    const Vec2 at = centreOf(b);
    press(at);
    b.get<rf::UiButton>()->setEnabled(false);
    release(at);
    EXPECT_EQ(clicks, 0);
    // Enabled again with the pointer up, so the next press starts a new gesture on a working
    // button.
    b.get<rf::UiButton>()->setEnabled(true);

    press(at);
    b.destroy();
    // Moves the held pointer over the place where the button was, so the UI pass has to deal with
    // a press whose target is gone.
    frame([&](rf::Input& in) { in.pointerMove(at); });
    release(at);
    EXPECT_EQ(clicks, 0);

    // A handler that destroys its own button and opens nothing else is fine.
    SceneObject& self = button("Self", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {400, 200}), clicks);
    // The button is destroyed from inside its own click handler, so the UI pass must cope with
    // losing it in the middle of delivering the click.
    self.get<rf::UiButton>()->onClick = [&] {
        ++clicks;
        self.destroy();
    };
    click(centreOf(self));
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rf::uiSystem().selected(), nullptr) << "the selection empties with its object";
}

TEST_F(UiTest, ClickPointsNameTheCentreOrSayWhyNot) {
    engine.input().setScreenSize({540, 1200});  // scale 0.5, canvas 1080x2400
    int clicks = 0;
    // The centre is (540, 300) in canvas units; at scale 0.5 that is the screen pixel (270, 150)
    // expected below.
    button("Play", UiRect::anchored({0.5f, 0}, {0, 300}, {400, 200}), clicks);
    SceneObject& hidden = button("Hidden", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 100}), clicks);
    hidden.setActive(false);
    SceneObject& off = button("Off", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 100}), clicks);
    off.get<rf::UiButton>()->interactable = false;
    ui("OffLabel", UiRect::stretch(), &off).add<rf::UiLabel>("x", 40);
    engine.create("Loose");  // not under a canvas

    std::string error;
    const auto at = rf::uiSystem().clickPoint("Play", error);
    ASSERT_TRUE(at.has_value()) << error;
    EXPECT_TRUE(near(*at, {270, 150}));
    click(*at);
    EXPECT_EQ(clicks, 1);

    struct Case {
        const char* name;
        const char* error;
    };
    // The label is itself active and under a canvas, but it sits inside the switched-off button,
    // so it is refused for the button's state and under its own name.
    for (const Case c :
         {Case{"Nope", "no active UI object named 'Nope'"}, Case{"Hidden", "no active UI object named 'Hidden'"},
          Case{"Loose", "no active UI object named 'Loose'"}, Case{"Off", "'Off' is not interactable"},
          Case{"OffLabel", "'OffLabel' is not interactable"}}) {
        // Cleared for each name, so that a message left by the previous case cannot satisfy the
        // comparison.
        error.clear();
        EXPECT_FALSE(rf::uiSystem().clickPoint(c.name, error).has_value()) << c.name;
        EXPECT_EQ(error, c.error);
    }

    // Several objects share a name: the first one that can be clicked.
    int second = 0;
    // The earlier "Off" is still switched off, so the search must go on past it to this one, whose
    // centre (100, 100) becomes (50, 50) on screen.
    button("Off", UiRect::anchored({0, 0}, {100, 100}, {100, 100}), second);
    const auto shared = rf::uiSystem().clickPoint("Off", error);
    ASSERT_TRUE(shared.has_value()) << error;
    EXPECT_TRUE(near(*shared, {50, 50}));

    nlohmann::json obj, root;
    rf::StateReport rep{obj, root};
    off.get<rf::UiButton>()->report(rep);
    EXPECT_EQ(obj["interactable"], false);
}

}  // namespace
