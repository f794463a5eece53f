/*
 * Turns presses of the in-game buttons into calls on the game manager. Each handler passes a GM
 * member function and its own name to forward, which asks current for a manager and calls the
 * function on it, or logs an error under that name when there is none. The manager cached in
 * onFirstFrame is tried first; GM::getInstance is asked again while that reference is empty.
 */
#include "screens/game_action.h"

#include "platform/log/log.h"
#include "round/gm.h"

namespace rowfall {

void GameAction::onFirstFrame() {
    LauncherBase::onFirstFrame();
    gm = GM::getInstance();
}

GM* GameAction::current() const {
    if (GM* g = gm.get()) return g;
    // A button pressed before the first frame still reaches the live one.
    return GM::getInstance();
}

void GameAction::forward(void (GM::*handler)(), const char* name) const {
    if (GM* g = current()) {
        (g->*handler)();
    } else {
        rf::log::error("GameAction.{}: there is no game manager", name);
    }
}

void GameAction::AcceleratorClicked() { forward(&GM::AcceleratorClicked, "AcceleratorClicked"); }
void GameAction::CollectBalls() { forward(&GM::CollectBalls, "CollectBalls"); }
void GameAction::HalfReducer() { forward(&GM::HalfReducer, "HalfReducer"); }
void GameAction::LastRowKiller() { forward(&GM::LastRowKiller, "LastRowKiller"); }
// An error is logged as PauseGame, the handler's name, although the GM function is OpenPauseModal.
void GameAction::PauseGame() { forward(&GM::OpenPauseModal, "PauseGame"); }
void GameAction::ResumeGame() { forward(&GM::ResumeGame, "ResumeGame"); }
void GameAction::QuitGame() { forward(&GM::QuitGame, "QuitGame"); }
void GameAction::ToggleSound() { forward(&GM::ToggleSound, "ToggleSound"); }
void GameAction::ToggleMusic() { forward(&GM::ToggleMusic, "ToggleMusic"); }
void GameAction::FreeStars() { forward(&GM::FreeStars, "FreeStars"); }
void GameAction::HomeSaveProgress() { forward(&GM::HomeSaveProgress, "HomeSaveProgress"); }
void GameAction::RestartGame() { forward(&GM::RestartGame, "RestartGame"); }

}  // namespace rowfall
