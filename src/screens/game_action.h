#pragma once
// GameAction: the launcher of the game scene "Start". It holds the handlers of the in-game buttons
// and forwards each to the game manager; the game manager reaches the scene's windows through it.
//
// Sections: scene start, button handlers. The window operations are LauncherBase's and
// StartLauncher's.
#include "screens/start_launcher.h"

class GM;

class GameAction : public StartLauncher {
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

  private:
    [[nodiscard]] GM* current() const;
    void forward(void (GM::*handler)(), const char* name) const;
};
