// GameAction: the game manager it adds at creation, and its buttons reaching that game manager.
#include "screens/game_action.h"

#include <gtest/gtest.h>

#include "common/round_scene.h"

using namespace rowfall;

namespace {

using round_test::RoundScene;

TEST(GameAction, AddsANormalGameManagerUnlessItsObjectAlreadyHasOne) {
    RoundScene s;
    s.build();
    ASSERT_NE(GM::getInstance(), nullptr);
    EXPECT_EQ(s.launcher->getAll<GM>().size(), 1u);
    EXPECT_NE(s.launcher->get<NormalGM>(), nullptr);

    // A game manager placed on the launcher's object by hand takes precedence.
    rf::SceneObject& other = s.engine.create("Other");
    NormalGM& placed = other.add<NormalGM>();
    rf::test::LogCapture log;
    other.add<GameAction>();
    EXPECT_EQ(other.getAll<GM>().size(), 1u);
    EXPECT_EQ(GM::getInstance(), &placed);
    bool warned = false;
    for (const auto& line : log.lines()) {
        warned = warned ||
                 line.text == "There should be one gm for development purposes. Use attached one. Remove for release!";
    }
    EXPECT_TRUE(warned);
}

TEST(GameAction, InTheDailyModeItAddsNoNormalGameManager) {
    RoundScene s;
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    rf::SceneObject& o = s.engine.create("Launcher");
    o.add<GameAction>();
    EXPECT_EQ(o.get<GM>(), nullptr);
}

TEST(GameAction, ButtonsReachTheGameManager) {
    RoundScene s;
    s.build();
    s.frames(1);
    GameAction& launcher = *s.launcher->get<GameAction>();
    EXPECT_EQ(launcher.gm.get(), GM::getInstance());

    launcher.AcceleratorClicked();
    EXPECT_EQ(s.gm().shot().speed, 25.0f);

    // This scene has no pause window: the game is paused, finds nothing to show, and goes on.
    rf::test::LogCapture log;
    launcher.PauseGame();
    bool paused = false;
    for (const auto& line : log.lines()) paused = paused || line.text == "PauseGame";
    EXPECT_TRUE(paused);
    EXPECT_EQ(s.gm().state, GameState::RUNNING);
    EXPECT_EQ(s.engine.time().scale(), 1.0f);

    s.gm().PauseGame();
    launcher.ResumeGame();
    EXPECT_EQ(s.gm().state, GameState::RUNNING);
    EXPECT_EQ(s.engine.time().scale(), 1.0f);

    launcher.HomeSaveProgress();
    EXPECT_TRUE(rf::files::exists(AG::Files::GameSave));

    const rf::Ref<GameAction> before = &launcher;
    launcher.RestartGame();
    s.frames(2);
    EXPECT_FALSE(before);  // a new scene, a new launcher
    ASSERT_NE(s.launcher->get<GameAction>(), nullptr);
    EXPECT_EQ(s.gm().state, GameState::RUNNING);
    EXPECT_EQ(s.gm().currentLevel, 1);  // the saved board of level 1 again
}

}  // namespace
