#pragma once
// LauncherBase: the common base of every scene's launcher. It finds the scene's modal windows by
// name at scene start, keeps the star label up to date, registers itself as the listener of the
// rewarded-ad service, and offers the operations that buttons and other parts call to move between
// scenes, open and close windows and ask for reward videos.
//
// Sections: callback kinds, interfaces (ILauncher, IAdEventListener), LauncherBase (fields,
// overridable slots, navigation, settings, reward videos, windows).
#include <functional>
#include <string>

#include "ads/ad_event_listener.h"
#include "platform/scene/object.h"
#include "screens/launcher_interface.h"

namespace rf {
class UiLabel;
}

namespace rowfall {

/// Callbacks stored on a window: its OK and its close action. Either may be empty.
using ModalOK = std::function<void()>;
using ModalClose = std::function<void()>;
/// The gift window's confirm callback.
using Del = std::function<void()>;

class LauncherBase : public rf::Component, public ILauncher, public IAdEventListener {
  public:
    // --- fields, in declaration order. The windows belong to the scene; these only point at them.
    /// Shows the player's star count; may be empty (then UpdateScreen leaves it alone).
    rf::Ref<rf::UiLabel> StarText;
    rf::Ref<rf::SceneObject> AdLoadModal;
    rf::Ref<rf::SceneObject> ChallengeFailedModal;
    rf::Ref<rf::SceneObject> GameOverModal;
    rf::Ref<rf::SceneObject> HowToPlayModal;
    rf::Ref<rf::SceneObject> GetGiftModal;
    rf::Ref<rf::SceneObject> BuyConfirmModal;
    rf::Ref<rf::SceneObject> FreeStarsModal;
    rf::Ref<rf::SceneObject> OneMoreChanceModal;
    rf::Ref<rf::SceneObject> MessageModal;
    rf::Ref<rf::SceneObject> GrowlModal;
    rf::Ref<rf::SceneObject> PauseModal;
    /// True from OpenWaitPopupWindow until CloseWaitPopupWindow.
    bool waitForAd = false;

    LauncherBase() = default;
    LauncherBase(const LauncherBase&) = delete;
    LauncherBase& operator=(const LauncherBase&) = delete;

    // --- overridable slots, in slot order
    /** at creation: registers with the rewarded-ad service, initialises the audio centre and the
        colour theme. Subclasses run this first. */
    void onCreate() override;
    /** scene start: time scale 1, finds the windows by name, reports the missing ones of this
        scene, then UpdateScreen. Subclasses run this first. */
    void onFirstFrame() override;
    /** every frame: a save that failed since the last frame (the board, the stars, the checkpoint
        list...) is told to the player once, as a growl ("Could not save your progress: disk full") */
    void onFrame() override;
    /// Ends the current game manager, if there is one, then loads "Launcher".
    virtual void OpenLauncherScene();
    /// No effect here; the game scene's launcher resumes its game manager.
    void ResumeGame() override;
    /// Sets the star label to the stored star count.
    virtual void UpdateScreen();
    /// A reward video closed. No effect here.
    void AdClosed() override;
    /// The wait for a video gave up: the wait window, if it still shows, closes into the "Video
    /// Unavailable" message; a wait the player cancelled ends quietly.
    void WaitForAdTimedOut() override;
    /// A video closed before its end: the short notice "Watch to the end to earn the reward".
    void VideoClosedEarly() override;

    // --- scene navigation
    void StartNormalGame();
    void StartDailyChallenge();
    void RestartDailyChallenge();
    void OpenDailyChallenge();
    void OpenChangeBallScene();
    void MoveToHome();
    /// Asks the current game manager to save the board.
    void SaveGame();
    void HomeSaveProgres();
    void QuitGame() override;

    // --- settings (ILauncher)
    void SoundUpdate() final;
    void MusicUpdate() final;

    // --- reward videos
    void WatchADForFreeStars();
    void WatchADForChangeBall();
    void WatchADForContinue();
    void RewardedVideoClicked();

    // --- windows
    void ConfigureAndOpenGetGiftModal(int count, const std::string& message, Del method);
    void CloseGetGiftModal();
    void OpenGetGiftPopupWindow() final;
    void GetGiftOKClicked();
    void ConfigureAndOpenGrowlModal(const std::string& message);
    /// A short notice in the growl window that goes after a few seconds of real time, whatever the
    /// game's time does (a paused or lost game under it).
    void ShowNotice(const std::string& message);
    void OpenMessageModal(const std::string& title, const std::string& message) final;
    void OpenHelpPopupWindow();
    void OpenWaitPopupWindow() final;
    void CloseWaitPopupWindow() final;
    [[nodiscard]] bool IsWaitingForAd() final;
    void ShowNotEnoughStarModal(const ModalClose& callback);
    void CloseFreeStarsModal();
    void OpenChallengeFailedPopupWindow();
    /// Fills the run's summary on "Game Over", "Challenge Failed" and the gift window.
    void ShowRunSummary(int level, int score, bool newBest);
    void OpenGameOverPopupWindow();
    void CloseGameOverModal();
    void OpenOneMoreChanceModal();
    void ImmediateCloseOneMoreChanceModal();
    void OpenPauseModal();
    void ClosePauseModal();

    void report(rf::StateReport& r) const override;

  protected:
    /// Opens or closes the window on `window`'s object; logs the operation's name if it is missing.
    void openWindow(const rf::Ref<rf::SceneObject>& window, const char* operation) const;
    void closeWindow(const rf::Ref<rf::SceneObject>& window, const char* operation) const;
};

}  // namespace rowfall
