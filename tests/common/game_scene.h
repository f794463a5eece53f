#pragma once
// What the two game-scene fixtures share (round_scene.h's hand-made board and start_scene.h's real
// "Start" scene): a throwaway data folder, a seeded engine, the game manager of the scene, the
// frame loop, the scene's windows and the board helpers of scene_helpers.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "common/scene_helpers.h"
#include "foundation/ag.h"
#include "platform/core/random.h"
#include "platform/scene/engine.h"
#include "round/gm.h"
#include "round/normal_gm.h"
#include "round/target.h"
#include "screens/modal_listener.h"

namespace rowfall::test {

inline constexpr float kSceneDt = 1.0f / 60.0f;

class GameScene {
  public:
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    rf::test::TempDataFolder data;
    /// Plays in a run of its own: each test starts with a fresh mode, day and game manager.
    rf::Engine engine;

    /// Loads the scene "Start" again: a fresh scene with a new game manager in the same data folder.
    void restart() { engine.loadSceneNow(AG::Scenes::Start); }

    [[nodiscard]] NormalGM& gm() const {
        auto* g = dynamic_cast<NormalGM*>(GM::getInstance());
        EXPECT_NE(g, nullptr);
        return *g;
    }

    void frames(int n, float dt = kSceneDt) {
        for (int i = 0; i < n; ++i) {
            if (freshInputEachFrame_) engine.input().beginFrame();
            engine.runFrame(dt);
        }
    }
    void seconds(float s, float dt = kSceneDt) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    /// Runs frames until `done` holds; false if it did not within `limit` seconds of frames.
    bool runUntil(const std::function<bool()>& done, float limit = 30.0f, float dt = kSceneDt) {
        for (float t = 0.0f; t < limit; t += dt) {
            if (done()) return true;
            frames(1, dt);
        }
        return done();
    }

    /// A window of the scene by its name (AG::Modals), or null.
    [[nodiscard]] rf::SceneObject* window(const std::string& name) const { return engine.findByName(name); }
    [[nodiscard]] bool isOpen(const std::string& name) const { return isWindowOpen(engine, name); }
    /// The click receiver of a window, to press its OK or close as the buttons do.
    [[nodiscard]] ModalListener& listener(const std::string& name) const { return windowListener(engine, name); }

    // The board helpers of scene_helpers.h, on this scene's game manager.
    void clearBoard() { test::clearBoard(gm()); }
    rf::SceneObject* placeBrick(int row, int column, int score, const char* type = AG::Hazards::Square) {
        return test::placeBrick(gm(), row, column, score, type);
    }
    rf::SceneObject* placeFeature(int row, int column, const char* kind) {
        return test::placeFeature(gm(), row, column, kind);
    }
    [[nodiscard]] std::vector<rf::SceneObject*> row(int r) const { return boardRow(gm(), r); }
    [[nodiscard]] static std::vector<Target*> bricksOf(const std::vector<rf::SceneObject*>& objects) {
        return test::bricksOf(objects);
    }

  protected:
    /// `freshInputEachFrame`: start every frame's input afresh, as the program's loop does.
    GameScene(std::uint64_t seed, bool freshInputEachFrame) : freshInputEachFrame_(freshInputEachFrame) {
        rf::rng().seed(seed);
    }

  private:
    bool freshInputEachFrame_;
};

}  // namespace rowfall::test
