#pragma once
// GameAction: the launcher of the game scene "Start". It holds the handlers of the in-game buttons
// and forwards each to the game manager; the game manager reaches the scene's windows through it,
// as the RoundWindows the round engine declares.
//
// Sections: scene start, button handlers, the windows of RoundWindows (LauncherBase's and
// StartLauncher's operations).
#include "round/round_interfaces.h"
#include "screens/start_launcher.h"

namespace rowfall {

class GM;

class GameAction : public StartLauncher, public RoundWindows {
  public:
    /// The current game manager, taken at scene start.
    rf::Ref<GM> gm;

    /** scene start: the base step (time scale 1, windows, star label), then caches the current
        game manager */
    void onFirstFrame() override;

    // --- button handlers, forwarded to the game manager
    void AcceleratorClicked();
    void CollectBalls();
    void HalfReducer();
    void LastRowKiller();
    /// The game pauses and the "Pause" window opens (through OpenPauseModal).
    void PauseGame();
    /// Time scale 1, running. Every path that ends in the launcher's ResumeGame lands here.
    void ResumeGame() override;
    void QuitGame() override;
    void ToggleSound();
    void ToggleMusic();
    void FreeStars();
    void HomeSaveProgress();
    void RestartGame();

    // --- RoundWindows: the base launchers' windows
    void OpenPauseModal() override { LauncherBase::OpenPauseModal(); }
    void ShowNotEnoughStarModal(const std::function<void()>& onClose) override {
        LauncherBase::ShowNotEnoughStarModal(onClose);
    }
    void ShowBuyConfirmModal(const std::string& title, int cost, rf::SpriteId sprite, const std::function<void()>& onOK,
                             const std::function<void()>& onClose) override {
        StartLauncher::ShowBuyConfirmModal(title, cost, sprite, onOK, onClose);
    }
    void ConfigureAndOpenGrowlModal(const std::string& message) override {
        LauncherBase::ConfigureAndOpenGrowlModal(message);
    }
    void OpenOneMoreChanceModal() override { LauncherBase::OpenOneMoreChanceModal(); }
    void ImmediateCloseOneMoreChanceModal() override { LauncherBase::ImmediateCloseOneMoreChanceModal(); }
    void ShowRunSummary(int level, int score, bool newBest) override {
        LauncherBase::ShowRunSummary(level, score, newBest);
    }
    void OpenGameOverPopupWindow() override { LauncherBase::OpenGameOverPopupWindow(); }
    void CloseGameOverModal() override { LauncherBase::CloseGameOverModal(); }
    void OpenChallengeFailedPopupWindow() override { LauncherBase::OpenChallengeFailedPopupWindow(); }
    void ConfigureAndOpenGetGiftModal(int count, const std::string& message,
                                      const std::function<void()>& onCollect) override {
        LauncherBase::ConfigureAndOpenGetGiftModal(count, message, onCollect);
    }
    void OpenDailyChallenge() override { LauncherBase::OpenDailyChallenge(); }

  private:
    [[nodiscard]] GM* current() const;
    void forward(void (GM::*handler)(), const char* name) const;
};

}  // namespace rowfall
