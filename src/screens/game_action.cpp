#include "screens/game_action.h"

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "round/gm.h"
#include "round/normal_gm.h"

void GameAction::onCreate() {
    if (object().get<GM>()) {
        rf::log::warn("There should be one gm for development purposes. Use attached one. Remove for release!");
        return;
    }
    if (AG::GameMode == AG::GAME_MODE::DAILY_CHALLANGE_MODE) {
        // The daily game manager arrives with the daily challenge issue.
        rf::log::error("GameAction: no daily challenge game manager yet; the scene has no game");
        return;
    }
    object().add<NormalGM>();
}

void GameAction::onFirstFrame() {
    engine().time().setScale(1.0f);
    gm = GM::getInstance();
}

GM* GameAction::current() const {
    if (GM* g = gm.get()) return g;
    // A button pressed before the first frame (or after a restart) still reaches the live one.
    return GM::getInstance();
}

void GameAction::forward(void (GM::*handler)(), const char* name) const {
    if (GM* g = current()) {
        (g->*handler)();
    } else {
        rf::log::error("GameAction.{}: there is no game manager", name);
    }
}

// ---------------------------------------------------------------------------------------------
// Button handlers

void GameAction::AcceleratorClicked() { forward(&GM::AcceleratorClicked, "AcceleratorClicked"); }
void GameAction::CollectBalls() { forward(&GM::CollectBalls, "CollectBalls"); }
void GameAction::HalfReducer() { forward(&GM::HalfReducer, "HalfReducer"); }
void GameAction::LastRowKiller() { forward(&GM::LastRowKiller, "LastRowKiller"); }
void GameAction::ResumeGame() { forward(&GM::ResumeGame, "ResumeGame"); }
void GameAction::QuitGame() { forward(&GM::QuitGame, "QuitGame"); }
void GameAction::ToggleSound() { forward(&GM::ToggleSound, "ToggleSound"); }
void GameAction::ToggleMusic() { forward(&GM::ToggleMusic, "ToggleMusic"); }
void GameAction::FreeStars() { forward(&GM::FreeStars, "FreeStars"); }
void GameAction::HomeSaveProgress() { forward(&GM::HomeSaveProgress, "HomeSaveProgress"); }
void GameAction::RestartGame() { forward(&GM::RestartGame, "RestartGame"); }

void GameAction::PauseGame() { forward(&GM::OpenPauseModal, "PauseGame"); }

// ---------------------------------------------------------------------------------------------
// Window calls: placeholders

void GameAction::OpenOneMoreChanceModal() {
    rf::log::info("GameAction.OpenOneMoreChanceModal (no window yet)");
}

void GameAction::ImmediateCloseOneMoreChanceModal() {
    rf::log::info("GameAction.ImmediateCloseOneMoreChanceModal (no window yet)");
}

void GameAction::OpenGameOverPopupWindow() { rf::log::info("GameAction.OpenGameOverPopupWindow (no window yet)"); }

void GameAction::CloseGameOverModal() { rf::log::info("GameAction.CloseGameOverModal (no window yet)"); }

void GameAction::OpenChallengeFailedPopupWindow() {
    rf::log::info("GameAction.OpenChallengeFailedPopupWindow (no window yet)");
}

void GameAction::ConfigureAndOpenGrowlModal(const std::string& message) {
    rf::log::info("GameAction.ConfigureAndOpenGrowlModal (no window yet): {}", message);
}

void GameAction::OpenPauseModal() {
    rf::log::info("GameAction.OpenPauseModal (no window yet): closed at once");
    ResumeGame();
}

void GameAction::ShowNotEnoughStarModal(const ModalClose& callback) {
    rf::log::info("GameAction.ShowNotEnoughStarModal (no window yet): closed at once");
    if (callback) callback();
}

void GameAction::ShowBuyConfirmModal(const std::string& title, int cost, rf::SpriteId sprite, const ModalOK& method,
                                     const ModalClose& closeMethod) {
    (void)method;
    rf::log::info("GameAction.ShowBuyConfirmModal (no window yet): '{}' for {} ({}) declined at once", title, cost,
                  sprite.name());
    if (closeMethod) closeMethod();
}
