#pragma once
// ModalListener: the click receiver of a modal window. Its OK and close handlers close the window
// it sits on, then run the callback that the window's opener stored; the other handlers forward a
// window button to the game manager or to the launcher of the scene.
//
// Callbacks stay stored after they have run, until an opener replaces them: a window opened again
// by an opener that sets only one of the two keeps the other one from before.
#include <functional>

#include "platform/scene/object.h"

namespace rowfall {

class Launcher;
class StartLauncher;
class GM;
}  // namespace rowfall

namespace rf {
class ModalWindow;
}

namespace rowfall {

class ModalListener : public rf::Script<ModalListener> {
  public:
    /// Run after the OK button closed the window; may be empty.
    using ModalOK = std::function<void()>;
    /// Run after the close button closed the window; may be empty.
    using ModalClose = std::function<void()>;

    ModalClose closeMethod;
    ModalOK OKMethod;
    /// The home launcher of the scene, found when the listener is created; empty elsewhere.
    rf::Ref<Launcher> launcher;

    /** creation: remembers the scene's home launcher, if there is one */
    void onCreate() override;

    // --- button handlers
    /// Closes the own window, then runs OKMethod.
    void OKClicked();
    /// Closes the own window, then runs closeMethod.
    void CloseClicked();
    /// Starts the own window's loading animation and opens the window.
    void OpenAdLoadModal();
    /// Closes the own window and stops its loading animation; resumes the game if there is one.
    void CloseAdLoadModal();
    /// The count-down ended: the game manager's ShowRestart.
    void ProgressBarClosed();
    void GameOverContinueClicked();
    void GameOverFreeStarsClicked();
    void RewardedVideoClicked();
    void GameOverBackHomeClicked();
    void GameOverTryAgainClicked();
    /// Asks for the continue video and stops the tick-tock.
    void ContinueRewardedVideoClickedOnStartScene();
    void RestartDailyChallengeClicked();
    /// Closes the own window; the daily game manager goes back to the calendar.
    void ChallengeFailedModalQuitClicked();
    void ChallengeSuccessModalOKClicked();
    /// The game-over and daily result windows: play the game just ended back.
    void WatchReplayClicked();
    /// Through the home launcher: closes "Free Stars", then asks for the free-stars video.
    void RewardedVideoClickedOnChangeBallScene();

    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] rf::ModalWindow* ownWindow(const char* handler) const;
    /// The launcher on the current game manager's object; null (logged) outside the game scene.
    [[nodiscard]] static StartLauncher* gameSceneLauncher(const char* handler);
    [[nodiscard]] static GM* gameManager(const char* handler);
};

/// A callback bound to a component's method that does nothing once the component is gone, so a
/// callback that outlives its object (a window of another scene part) is safe to run.
template <class T>
[[nodiscard]] std::function<void()> boundMethod(T& target, void (T::*method)()) {
    return [ref = rf::Ref<T>(target), method] {
        if (T* t = ref.get()) (t->*method)();
    };
}

}  // namespace rowfall
