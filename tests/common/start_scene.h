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
#include "common/game_scene.h"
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

class StartScene : public test::GameScene {
  public:
    explicit StartScene(std::uint64_t seed = 7) : GameScene(seed, true) {
        engine.input().setScreenSize({1080.0f, 1920.0f});
        rowfall::registerScenes(engine);
    }

    /// Builds the scene "Start" from the registry. Loading it again (restart() or the game's own
    /// RestartGame) builds a fresh scene with a new game manager in the same data folder.
    void build() {
        (void)AG::Instance();  // loads the preferences from the data folder
        engine.loadSceneNow(AG::Scenes::Start);
    }

    /// An aim released in direction `dir`: the game manager picks it up after the next frame.
    void fire(rf::Vec2 dir) {
        DrawLine* aim = engine.findFirst<DrawLine>();
        ASSERT_NE(aim, nullptr) << "the scene has no aim";
        aim->diff = dir;
        aim->isFire = true;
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
