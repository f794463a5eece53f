#pragma once
// DailyLauncher: the launcher of the calendar scene "DailyChallenge". It shows the stars, starts
// the fetch of the selected day's level (the DailyChallengeDownloader on the same object), records
// the fetched day, shows error messages, and moves to the game or back home. Unlike the other
// screens' launchers it is not a LauncherBase. It offers the four ILauncher operations by name
// (SoundUpdate, MusicUpdate, ResumeGame, QuitGame) without deriving from the interface, which
// lives in screens/, a folder this one does not include; nothing calls them through it.
#include <functional>
#include <optional>
#include <string>

#include "daily/daily_challenge_observer.h"
#include "foundation/board_records.h"
#include "platform/scene/object.h"
namespace rf {
class UiLabel;
}
namespace rowfall {

class CalendarController;

class DailyLauncher : public rf::Script<DailyLauncher> {
  public:
    std::optional<DailyChallengeObserver> observer;
    rf::Ref<rf::UiLabel> StarText;
    rf::Ref<rf::SceneObject> MessageModal;
    rf::Ref<CalendarController> calendar;
    /// Fills and opens the message window on `window`; set by the scene, which knows the window kit.
    std::function<void(rf::SceneObject& window, const std::string& title, const std::string& message)> openMessage;

    /** creation: time scale 1 (a game may have ended slowed down), the star count on StarText */
    void onCreate() override;
    /** scene start: the history, the calendar and the "Message Modal" window */
    void onFirstFrame() override;

    /// Fetches the calendar's selected day and plays it; ignored while a fetch runs.
    void PlayDailyChallenge();
    /// Daily mode, then the game scene "Start" with the day's `level` as its load argument.
    void OpenDailyChallenge(GameSave level);
    void OpenNormalGame();
    void OpenLauncherScene();
    /// This screen again, afresh.
    void DailyTask();
    void UpdateDailyChallengeStatus(const std::string& day, AG::DAILY_CHALLENGE_STATUS status);
    void OpenMessageModal(const std::string& title, const std::string& message);

    // The launcher operations every screen offers.
    void SoundUpdate();
    void MusicUpdate();
    void ResumeGame() {}
    void QuitGame();
    // No behaviour on this screen.
    void SaveGame() {}
    void MoveToHome() {}
};

}  // namespace rowfall
