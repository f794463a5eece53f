#pragma once
// The game's real scenes ("Main", "Launcher", "Start") in a headless engine on a phone-sized
// screen, with a throwaway data folder, driven through the real frame loop: clicks are pointer
// presses and releases on the buttons as laid out, keys are key presses.
//
//   Screens s;                      // files and preferences can be arranged before opening
//   s.open("Launcher");             // builds the scene and runs its first frames
//   s.click("PlayButton");          // a press and a release on the button's centre
//   s.settle();                     // frames until a requested scene load has happened
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>

#include "common/platform_test_support.h"
#include "foundation/ag.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "round/ball.h"
#include "round/gm.h"
#include "scenes/scenes.h"
#include "screens/game_action.h"

namespace rowfall::screens_test {

inline constexpr float kDt = 1.0f / 60.0f;

class Screens {
  public:
    Screens() {
        rf::rng().seed(7);
        engine.input().setScreenSize({1080.0f, 1920.0f});
        rowfall::registerScenes(engine);
    }
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    rf::test::TempDataFolder data;
    /// Plays in a run of its own: each test starts with a fresh mode, day and game manager.
    rf::Engine engine;

    /// Builds `scene` at once and runs a few frames (its launcher's scene start among them).
    /// `argument`: what the scene is loaded with (a daily game's level).
    void open(const std::string& scene, std::any argument = {}) {
        (void)AG::Instance();  // the preferences, from this test's data folder
        engine.loadSceneNow(scene, std::move(argument));
        frames(3);
    }

    /// Runs after each frame's input is started and before the frame: a test that reads a
    /// controller hands its state to the input here, as the window does.
    std::function<void(rf::Input&)> beforeFrame;

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.input().beginFrame();
            if (beforeFrame) beforeFrame(engine.input());
            engine.runFrame(kDt);
        }
    }

    /// Enough frames for a requested load to happen and the new scene's first frames to run.
    void settle() { frames(4); }

    /// A click as a player makes it; fails the test if the button cannot be clicked.
    void click(const std::string& name) {
        std::string error;
        const auto at = rf::uiSystem().clickPoint(name, error);
        ASSERT_TRUE(at.has_value()) << error;
        engine.input().beginFrame();
        engine.input().pointerDown(*at);
        engine.runFrame(kDt);
        engine.input().beginFrame();
        engine.input().pointerUp(*at);
        engine.runFrame(kDt);
    }

    void key(rf::Key k) {
        engine.input().beginFrame();
        engine.input().keyDown(k);
        engine.runFrame(kDt);
    }

    [[nodiscard]] std::string scene() const { return engine.activeSceneName(); }
    [[nodiscard]] float timeScale() { return engine.time().scale(); }

    /// The window with this exact name, or null.
    [[nodiscard]] rf::ModalWindow* window(const std::string& name) const {
        rf::SceneObject* o = engine.findByName(name);
        return o ? o->get<rf::ModalWindow>() : nullptr;
    }
    [[nodiscard]] bool isOpen(const std::string& name) const {
        const rf::ModalWindow* w = window(name);
        return w && w->isOpen();
    }
    /// The window on top, by name; empty when none is.
    [[nodiscard]] std::string topWindow() const {
        const rf::ModalWindow* w = rf::uiSystem().topWindow();
        return w ? w->object().name() : std::string();
    }

    /// The text of the label on the object `name` (the first active one of that name).
    [[nodiscard]] std::string label(const std::string& name) const {
        rf::SceneObject* o = engine.findByName(name);
        const rf::UiLabel* l = o ? o->get<rf::UiLabel>() : nullptr;
        EXPECT_NE(l, nullptr) << "no label " << name;
        return l ? l->text : std::string();
    }

    [[nodiscard]] GameAction* gameAction() const { return engine.findFirst<GameAction>(); }
    [[nodiscard]] GM* gm() const { return GM::getInstance(); }
};

}  // namespace rowfall::screens_test
