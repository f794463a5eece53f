#pragma once
// The modal windows as scene data: one builder per window of AG::Modals (modal_windows.cpp; the help
// window and its pages in help_window.cpp). Each builds an active root object with the window's exact
// name under `canvas`, stretched over it, with its card, its labels and its buttons wired to the
// window's components, and a rf::ModalWindow added last (the root stays active; its children show
// only while the window is open).
//
// What each window carries on its root, for the openers:
//   "Ad Load"              ModalListener, WatchRewardedVideo (a spinning indicator)
//   "Challenge Succeeded"  ModalListener
//   "Challenge Failed"     ModalListener
//   "Game Over"            ModalListener
//   "HowToPlay"            HowtoPlayFix, HowToPlayPager (six pages)
//   "Get Gift"             GetGiftModalHolder
//   "Buy Confirm"          ModalListener, BuyConfirmHolder
//   "Free Stars"           ModalListener, FreeStarsHolder
//   "One More Chance"      ModalListener, MyProgressBar (the count-down bar and its 5..1 label)
//   "Message Modal"        MessageModalHolder
//   "Reward Video"         ModalListener
//   "Growl Modal"          GrowlModalHolder (a banner; a tap anywhere dismisses it early)
//   "QuitConfirm"          ModalKeys only: the home screen asks before Escape leaves the game
//   "Pause"                ModalListener, MyController, PauseModalController
//
// Buttons have names unique across the windows, for scripts that click by name:
//   AdLoadCancel · ChallengeSucceededOK · ChallengeFailedQuit, ChallengeFailedRestart ·
//   GameOverContinue, GameOverFreeStars, GameOverHome, GameOverTryAgain · HowToPlayClose,
//   HowToPlayBack, HowToPlayNext, HowToPlayDone · GiftCollect · BuyConfirmCancel, BuyConfirmBuy ·
//   FreeStarsClose, FreeStarsWatch · OneMoreChanceWatch, OneMoreChanceSkip · MessageOK ·
//   RewardVideoClose, RewardVideoWatch · PauseClose, PauseSound, PauseMusic, PauseHelp,
//   PauseResume, PauseQuit · QuitCancel, QuitConfirmButton · LeaderboardClose, LeaderboardSend,
//   Watch0..Watch9 · WatchReplay (game over, daily results) · SubmitResult (daily results, in a
//   daily game only: addSubmitResultButtons) · ReplaysClose, ReplayWatch0..,
//   ReplayShare0..
//
// The windows go on a canvas of their own above the screen's (buildModalCanvas), so a window's
// dim backdrop covers the whole screen. Build the scene's launcher before the windows: a listener
// remembers the home launcher it finds at its creation.
#include <functional>

#include "platform/scene/object.h"

namespace rf {
class Engine;
}

namespace rowfall {

class LauncherBase;

/// Sorting order of the windows' canvas: above every screen canvas.
inline constexpr int kModalCanvasOrder = 100;

/// A root object "Modals" with a UiCanvas drawn above the screens.
rf::SceneObject& buildModalCanvas(rf::Engine& engine, int sortingOrder = kModalCanvasOrder);

rf::SceneObject& buildAdLoadModal(rf::SceneObject& canvas);
rf::SceneObject& buildChallengeSucceededModal(rf::SceneObject& canvas);
rf::SceneObject& buildChallengeFailedModal(rf::SceneObject& canvas);
rf::SceneObject& buildGameOverModal(rf::SceneObject& canvas);
rf::SceneObject& buildHowToPlayModal(rf::SceneObject& canvas);
rf::SceneObject& buildGetGiftModal(rf::SceneObject& canvas);
rf::SceneObject& buildBuyConfirmModal(rf::SceneObject& canvas);
rf::SceneObject& buildFreeStarsModal(rf::SceneObject& canvas);
rf::SceneObject& buildOneMoreChanceModal(rf::SceneObject& canvas);

/// What the leaderboard window's buttons do (the calendar's DailyLeaderboard).
struct LeaderboardWindowActions {
    std::function<void()> close;
    std::function<void()> send;
    std::function<void(int row)> watch;
};
/// "Leaderboard": a day's top 10 ("LeaderRow0".. with "Watch0"..), the player's place
/// ("LeaderboardMine"), a status line ("LeaderboardStatus") and the name panel ("LeaderboardName"
/// with "LeaderboardNameText" and "LeaderboardSend") shown when a first result is sent.
rf::SceneObject& buildLeaderboardModal(rf::SceneObject& canvas, LeaderboardWindowActions actions);
/// Adds "SubmitResult" ("SUBMIT", running `submit`) to the daily result windows, "Challenge Failed"
/// and the gift window of a win, under `modals`; it shows with the run's summary.
void addSubmitResultButtons(rf::SceneObject& modals, std::function<void()> submit);
/// What the replays window's buttons do (the home screen's ReplaysList).
struct ReplaysWindowActions {
    std::function<void()> close;
    std::function<void(int row)> watch;
    std::function<void(int row)> share;
};
inline constexpr int kReplayRows = 8;
/// "Replays": the kept replays, a row each ("ReplayRow0".. with "ReplayWatch0".. and
/// "ReplayShare0.."), and a status line ("ReplaysStatus").
rf::SceneObject& buildReplaysModal(rf::SceneObject& canvas, ReplaysWindowActions actions);
rf::SceneObject& buildMessageModal(rf::SceneObject& canvas);
rf::SceneObject& buildRewardVideoModal(rf::SceneObject& canvas);
rf::SceneObject& buildGrowlModal(rf::SceneObject& canvas);
/// `launcher` is the MyController's; left null, the scene's launcher is found when first needed.
rf::SceneObject& buildPauseModal(rf::SceneObject& canvas, LauncherBase* launcher = nullptr);
/// "Quit Rowfall?": Quit runs `quit`, Cancel (or Escape) closes the window.
inline constexpr const char* kQuitConfirmName = "QuitConfirm";
rf::SceneObject& buildQuitConfirmModal(rf::SceneObject& canvas, std::function<void()> quit);

/// The game scene "Start": every window its launcher looks for, plus "Free Stars" (the boosters'
/// star shortage) and the two that nothing opens.
void buildGameSceneModals(rf::SceneObject& canvas, LauncherBase* launcher = nullptr);
/// The home screen "Launcher": wait-for-video, help, gift, message, free stars.
void buildLauncherSceneModals(rf::SceneObject& canvas);
/// The ball shop "ChangeBall": wait-for-video, gift, purchase, free stars, message.
void buildChangeBallSceneModals(rf::SceneObject& canvas);

}  // namespace rowfall
