#pragma once
// GameAction: the launcher of the game scene "Start". At creation it adds the game manager of the
// mode to its own object; its button handlers forward to that game manager.
//
// The modal windows are a later issue. Until they exist, every window call here is a logged
// placeholder that keeps the game's state right: a window that only informs does nothing, and a
// window that waits for an answer (purchase, not-enough-stars, pause) is closed at once, running its
// close action, so the game never stays paused behind a window nobody can see.
//
// Sections: creation and scene start, button handlers, window calls (placeholders).
#include <functional>
#include <string>

#include "platform/render/sprites.h"
#include "platform/scene/object.h"

class GM;

/// Callbacks stored on a window: its OK and its close action. Either may be missing.
using ModalOK = std::function<void()>;
using ModalClose = std::function<void()>;

class GameAction : public rf::Component {
public:
    /// The current game manager, taken at scene start.
    rf::Ref<GM> gm;

    /** creation: adds a NormalGM (normal mode) to this object unless it already carries a game
        manager; the scene must create "ResourcesObject" before this launcher */
    void onCreate() override;
    /** scene start: time scale 1, then caches the current game manager */
    void onFirstFrame() override;

    // --- button handlers, forwarded to the game manager
    void AcceleratorClicked();
    void CollectBalls();
    void HalfReducer();
    void LastRowKiller();
    void PauseGame();
    void ResumeGame();
    void QuitGame();
    void ToggleSound();
    void ToggleMusic();
    void FreeStars();
    void HomeSaveProgress();
    void RestartGame();

    // --- window calls (placeholders until the modal windows exist)
    void OpenOneMoreChanceModal();
    void ImmediateCloseOneMoreChanceModal();
    void OpenGameOverPopupWindow();
    void CloseGameOverModal();
    void OpenChallengeFailedPopupWindow();
    void ConfigureAndOpenGrowlModal(const std::string& message);
    /// The pause window: closed at once, which resumes the game.
    void OpenPauseModal();
    /// The not-enough-stars window: closed at once, running `callback`.
    void ShowNotEnoughStarModal(const ModalClose& callback);
    /// The purchase confirmation: declined at once, running `closeMethod`.
    void ShowBuyConfirmModal(const std::string& title, int cost, rf::SpriteId sprite, const ModalOK& method,
                             const ModalClose& closeMethod);

private:
    [[nodiscard]] GM* current() const;
    void forward(void (GM::*handler)(), const char* name) const;
};
