#pragma once
// The game's real "Start" scene (the one a player plays in), built headless through the scene
// registry on a phone-sized screen, with a throwaway data folder, the real frame loop and the real
// physics. For round tests whose numbers do not hang on a particular board geometry: the board, the
// walls and the launch line are the game's own, laid out by its camera fitting.
//
//   StartScene s;                 // nothing built yet: arrange files and preferences first
//   s.build();                    // the scene; the game manager is created
//   s.frames(1);                  // its first frame: the board is filled, state RUNNING
//   s.fire({0, 1});               // aim straight up and release
//   s.runUntil([&] { return s.gm().isCurrentRoundFinished; });
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aiming/draw_line.h"
#include "common/platform_test_support.h"
#include "common/scene_helpers.h"
#include "content/color_theme.h"
#include "foundation/ag.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "platform/ui/modal_window.h"
#include "platform/ui/ui.h"
#include "round/cell.h"
#include "round/gm.h"
#include "round/normal_gm.h"
#include "round/target.h"
#include "scenes/scenes.h"
#include "screens/modal_listener.h"

namespace rowfall::start_test {

inline constexpr float kDt = 1.0f / 60.0f;

class StartScene {
  public:
    explicit StartScene(std::uint64_t seed = 7) {
        GM::resetStatics();
        AG::GameMode = AG::GAME_MODE::NORMAL_MODE;
        rf::rng().seed(seed);
        engine.input().setScreenSize({1080.0f, 1920.0f});
        rowfall::registerScenes(engine);
    }
    ~StartScene() {
        GM::resetStatics();
        AG::GameMode = AG::GAME_MODE::NORMAL_MODE;
    }
    StartScene(const StartScene&) = delete;
    StartScene& operator=(const StartScene&) = delete;

    rf::test::TempDataFolder data;
    rf::Engine engine;

    /// Builds the scene "Start" from the registry. Loading it again (restart() or the game's own
    /// RestartGame) builds a fresh scene with a new game manager in the same data folder.
    void build() {
        (void)AG::Instance();  // loads the preferences from the data folder
        engine.loadSceneNow(AG::Scenes::Start);
    }
    void restart() { engine.loadSceneNow(AG::Scenes::Start); }

    [[nodiscard]] NormalGM& gm() const {
        auto* g = dynamic_cast<NormalGM*>(GM::getInstance());
        EXPECT_NE(g, nullptr);
        return *g;
    }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            engine.input().beginFrame();
            engine.runFrame(dt);
        }
    }
    void seconds(float s, float dt = kDt) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    /// Runs frames until `done` holds; false if it did not within `limit` seconds of frames.
    bool runUntil(const std::function<bool()>& done, float limit = 30.0f, float dt = kDt) {
        for (float t = 0.0f; t < limit; t += dt) {
            if (done()) return true;
            frames(1, dt);
        }
        return done();
    }

    /// An aim released in direction `dir`: the game manager picks it up after the next frame.
    void fire(rf::Vec2 dir) {
        DrawLine* aim = engine.findFirst<DrawLine>();
        ASSERT_NE(aim, nullptr) << "the scene has no aim";
        aim->diff = dir;
        aim->isFire = true;
    }

    /// A window of the scene by its name (AG::Modals), or null.
    [[nodiscard]] rf::SceneObject* window(const std::string& name) const { return engine.findByName(name); }
    [[nodiscard]] bool isOpen(const std::string& name) const { return test::isWindowOpen(engine, name); }
    /// The click receiver of a window, to press its OK or close as the buttons do.
    [[nodiscard]] ModalListener& listener(const std::string& name) const { return test::windowListener(engine, name); }

    // The board helpers of scene_helpers.h, on this scene's game manager.
    void clearBoard() { test::clearBoard(gm()); }
    rf::SceneObject* placeBrick(int row, int column, int score, const char* type = AG::Hazards::Square) {
        return test::placeBrick(gm(), row, column, score, type);
    }
    rf::SceneObject* placeFeature(int row, int column, const char* kind) {
        return test::placeFeature(gm(), row, column, kind);
    }
    [[nodiscard]] std::vector<rf::SceneObject*> row(int r) const { return test::boardRow(gm(), r); }
    [[nodiscard]] static std::vector<Target*> bricksOf(const std::vector<rf::SceneObject*>& objects) {
        return test::bricksOf(objects);
    }

    [[nodiscard]] GUIObjects& gui() const {
        GUIObjects* g = engine.findFirst<GUIObjects>();
        EXPECT_NE(g, nullptr);
        return *g;
    }
    [[nodiscard]] std::string scoreText() const { return gui().scoreText->text; }
    [[nodiscard]] std::string maxScoreText() const { return gui().maxScoreText->text; }
    [[nodiscard]] std::string starText() const { return gui().starText->text; }
    [[nodiscard]] std::string ballCounterText() const { return gui().BallCounterText->text; }
};

}  // namespace rowfall::start_test
