// The UI kit's modal window: opening and closing over a paused game, blocking what is below, the
// latest window on top, requests applied at the end of the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ui_test_support.h"

namespace {

using rf::SceneObject;
using rf::UiRect;
using rf::Vec2;
using rf::test::UiTest;

/// A window with a panel and a close button, laid over a button on the screen below.
class WindowTest : public UiTest {
  protected:
    WindowTest() {
        below = &button("Below", UiRect::anchored({0.5f, 0.2f}, {0, 0}, {500, 160}), belowClicks);
        windowRoot = &ui("SettingsWindow", UiRect::stretch());
        panel = &ui("Panel", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {800, 900}), windowRoot);
        panel->add<rf::UiImage>(rowfall::ui_palette::kPanel, 48.0f);
        closeButton = &button("Close", UiRect::anchored({0.5f, 0}, {0, 140}, {400, 140}), closeClicks, panel);
        window = &windowRoot->add<rf::ModalWindow>();
        window->onOpened = [this] { ++opened; };
        window->onClosed = [this] { ++closed; };
        closeButton->get<rf::UiButton>()->onClick = [this] {
            ++closeClicks;
            window->close();
        };
    }
    int belowClicks = 0, closeClicks = 0, opened = 0, closed = 0;
    SceneObject* below = nullptr;
    SceneObject* windowRoot = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* closeButton = nullptr;
    rf::ModalWindow* window = nullptr;
};

TEST_F(WindowTest, OpensAndClosesFullyWhileTheGameIsPaused) {
    engine.time().setScale(0.0f);
    frame();
    EXPECT_TRUE(windowRoot->activeInHierarchy()) << "the root stays findable";
    EXPECT_EQ(engine.findByName("SettingsWindow"), windowRoot);
    EXPECT_FALSE(panel->activeInHierarchy());
    EXPECT_EQ(engine.findByName("Close"), nullptr);

    window->open();
    EXPECT_TRUE(window->isOpen());
    frame();
    EXPECT_TRUE(panel->activeInHierarchy());
    const float firstScale = windowRoot->localScale().x;
    EXPECT_GE(firstScale, 0.85f);
    EXPECT_LT(firstScale, 0.95f) << "pops in from small";
    EXPECT_EQ(opened, 0);
    float biggest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        frame();
        biggest = std::max(biggest, windowRoot->localScale().x);
    }
    EXPECT_GT(biggest, 1.0f) << "OutBack overshoots a little";
    EXPECT_EQ(opened, 1);
    EXPECT_FLOAT_EQ(windowRoot->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(window->visibility(), 1.0f);

    click(centreOf(*closeButton));
    EXPECT_EQ(closeClicks, 1);
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(panel->activeInHierarchy()) << "still shrinking";
    frames(3);
    // The backdrop fades, the window itself stays solid as it shrinks: nothing shows through it.
    EXPECT_TRUE(window->closing());
    EXPECT_LT(window->visibility(), 1.0f);
    EXPECT_FLOAT_EQ(window->windowOpacity(), 1.0f);
    EXPECT_LT(windowRoot->localScale().x, 0.95f);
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
    ASSERT_TRUE(rf::uiSystem().clickPoint("Below", error).has_value()) << error;

    window->open();
    frames(20);
    click(belowAt);
    EXPECT_EQ(belowClicks, 0);
    EXPECT_FALSE(rf::uiSystem().clickPoint("Below", error).has_value());
    EXPECT_EQ(error, "'Below' is covered by an open window");
    press({20, 20});  // the backdrop takes a press anywhere
    EXPECT_TRUE(rf::uiSystem().pointerOverUi());
    release({20, 20});
    EXPECT_TRUE(window->isOpen()) << "tapping the backdrop closes only when asked to";

    const auto at = rf::uiSystem().clickPoint("Close", error);
    ASSERT_TRUE(at.has_value()) << error;
    click(*at);
    EXPECT_EQ(closeClicks, 1);
    click(belowAt);
    EXPECT_EQ(belowClicks, 1) << "a closing window no longer blocks";

    window->closeOnBackdrop = true;
    window->open();
    frames(20);
    click({20, 20});
    EXPECT_FALSE(window->isOpen());
}

TEST_F(WindowTest, TheLatestWindowIsOnTopAndTakesTheInput) {
    SceneObject& confirmRoot = ui("ConfirmWindow", UiRect::stretch());
    int yes = 0;
    SceneObject& yesButton = button("Yes", UiRect::anchored({0.5f, 0.5f}, {0, 300}, {300, 120}), yes, &confirmRoot);
    auto& confirm = confirmRoot.add<rf::ModalWindow>();
    frame();
    EXPECT_FALSE(yesButton.activeInHierarchy());

    // The settings window lies earlier in the hierarchy than the confirm window, yet opens later.
    confirm.open();
    frame();
    window->open();
    frames(20);
    EXPECT_EQ(rf::uiSystem().topWindow(), window);
    std::string error;
    EXPECT_FALSE(rf::uiSystem().clickPoint("Yes", error).has_value());
    EXPECT_EQ(error, "'Yes' is covered by an open window");
    click(centreOf(yesButton));  // over the settings panel: the panel takes it, not the window below
    EXPECT_EQ(yes, 0);

    window->close();
    frame();
    EXPECT_EQ(rf::uiSystem().topWindow(), &confirm);
    click(centreOf(*closeButton));  // the closing window neither takes nor blocks
    EXPECT_EQ(closeClicks, 0);
    click(centreOf(yesButton));
    EXPECT_EQ(yes, 1);
}

TEST_F(WindowTest, RequestsApplyAtTheEndOfTheFrameInOrder) {
    window->open();
    window->close();  // changed its mind in the same frame
    EXPECT_FALSE(window->isOpen());
    frames(30);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(panel->activeInHierarchy());

    window->open();
    frames(3);
    window->close();  // during the pop-in
    frames(3);
    window->open();  // during the scale-out
    frames(30);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FLOAT_EQ(windowRoot->localScale().x, 1.0f);

    nlohmann::json obj, root;
    rf::StateReport r{obj, root};
    window->report(r);
    EXPECT_EQ(obj["open"], true);
}

TEST_F(WindowTest, ChildrenAddedAfterTheWindowHideOnTheFirstFrame) {
    SceneObject& late = ui("Late", UiRect::stretch(), windowRoot);
    frame();
    EXPECT_FALSE(late.activeInHierarchy());
    window->open();
    frame();
    EXPECT_TRUE(late.activeInHierarchy());
}

}  // namespace
