/*
 * Receives the button clicks of a modal window and turns them into calls on other objects. OK and
 * close shut the window on the listener's own object and then run the callback stored for them.
 * Game-scene handlers start from GM::getInstance, and those that need the launcher take the
 * StartLauncher from the manager's object; if a lookup fails, that call is skipped. One free-stars
 * handler goes through the home launcher instead, which is remembered at creation and searched for
 * again if it was not there yet.
 */
#include "screens/modal_listener.h"

#include <nlohmann/json.hpp>

#include "audio/audio_center.h"
#include "foundation/replay_desk.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "round/gm.h"
#include "screens/home_launcher.h"
#include "screens/launcher_base.h"
#include "screens/start_launcher.h"
#include "screens/watch_rewarded_video.h"

namespace rowfall {

void ModalListener::onCreate() { launcher = engine().findFirst<Launcher>(); }

rf::ModalWindow* ModalListener::ownWindow(const char* handler) const {
    rf::ModalWindow* w = object().get<rf::ModalWindow>();
    if (!w) rf::log::error("ModalListener.{}: '{}' is not a modal window", handler, object().name());
    return w;
}

// Asks for the manager on every call instead of keeping it, so a handler works with the instance
// that exists at the moment of the click.
GM* ModalListener::gameManager(const char* handler) {
    GM* gm = GM::getInstance();
    if (!gm) rf::log::error("ModalListener.{}: there is no game manager", handler);
    return gm;
}

// Two lookups can fail, and each logs its own line: there is no game manager, or its object
// carries no StartLauncher. Callers therefore only test for null and need no message of their own.
StartLauncher* ModalListener::gameSceneLauncher(const char* handler) {
    GM* gm = gameManager(handler);
    if (!gm) return nullptr;
    StartLauncher* l = gm->object().get<StartLauncher>();
    if (!l) rf::log::error("ModalListener.{}: the game manager's object has no StartLauncher", handler);
    return l;
}

void ModalListener::OKClicked() {
    rf::log::debug("ModalListener.OKClicked on '{}'", object().name());
    // Closing comes first, so a callback that opens this window again leaves it open. The callback
    // runs even if no window was found.
    if (rf::ModalWindow* w = ownWindow("OKClicked")) w->close();
    if (OKMethod) {
        const ModalOK callback = OKMethod;  // it may store another one
        callback();
    }
}

void ModalListener::CloseClicked() {
    rf::log::debug("ModalListener.CloseClicked on '{}'", object().name());
    if (rf::ModalWindow* w = ownWindow("CloseClicked")) w->close();
    if (closeMethod) {
        // Run from a copy, as in OKClicked: assigning closeMethod during the call would otherwise
        // destroy the function that is still running.
        const ModalClose callback = closeMethod;
        callback();
    }
}

void ModalListener::OpenAdLoadModal() {
    // The video component is optional here; a window without one still opens, just without an
    // animation.
    if (auto* video = object().get<WatchRewardedVideo>()) video->StartAnimator();
    if (rf::ModalWindow* w = ownWindow("OpenAdLoadModal")) w->open();
}

void ModalListener::CloseAdLoadModal() {
    if (rf::ModalWindow* w = ownWindow("CloseAdLoadModal")) w->close();
    if (auto* video = object().get<WatchRewardedVideo>()) video->StopAnimator();
    // The one handler that also works outside the game scene.
    if (GM* gm = GM::getInstance()) gm->ResumeGame();
}

void ModalListener::ProgressBarClosed() {
    rf::log::debug("ModalListener.ProgressBarClosed");
    if (GM* gm = gameManager("ProgressBarClosed")) gm->ShowRestart();
}

void ModalListener::GameOverContinueClicked() {
    if (GM* gm = gameManager("GameOverContinueClicked")) gm->GameOverContinueClicked();
}

void ModalListener::GameOverFreeStarsClicked() {
    if (StartLauncher* l = gameSceneLauncher("GameOverFreeStarsClicked")) l->WatchADForFreeStars();
}

// Makes the same request as GameOverFreeStarsClicked; only the handler name in a possible error
// line differs.
void ModalListener::RewardedVideoClicked() {
    if (StartLauncher* l = gameSceneLauncher("RewardedVideoClicked")) l->WatchADForFreeStars();
}

void ModalListener::GameOverBackHomeClicked() {
    if (StartLauncher* l = gameSceneLauncher("GameOverBackHomeClicked")) l->OpenLauncherScene();
}

void ModalListener::GameOverTryAgainClicked() {
    if (StartLauncher* l = gameSceneLauncher("GameOverTryAgainClicked")) l->StartNormalGame();
}

void ModalListener::ContinueRewardedVideoClickedOnStartScene() {
    if (StartLauncher* l = gameSceneLauncher("ContinueRewardedVideoClickedOnStartScene")) l->WatchADForContinue();
    // Stands outside the launcher test, so the sound stops even when nobody could be asked for the
    // video.
    AudioCenter::StopTickTock();
}

void ModalListener::RestartDailyChallengeClicked() {
    if (StartLauncher* l = gameSceneLauncher("RestartDailyChallengeClicked")) l->RestartDailyChallenge();
}

void ModalListener::WatchReplayClicked() {
    // A null desk means that this run keeps no replays, so the click ends with a warning and
    // changes nothing.
    if (ReplayDesk* desk = ReplayDesk::current()) {
        desk->watchThisGame();
    } else {
        rf::log::warn("WatchReplayClicked: this run keeps no replays");
    }
}

void ModalListener::ChallengeFailedModalQuitClicked() {
    if (rf::ModalWindow* w = ownWindow("ChallengeFailedModalQuitClicked")) w->close();
    // Back to the calendar, as DailyChallengeGM::QuitClicked does: the screens sit beside the daily
    // folder and cannot call it, so the game-scene launcher opens the calendar itself.
    if (StartLauncher* l = gameSceneLauncher("ChallengeFailedModalQuitClicked")) l->OpenDailyChallenge();
}

void ModalListener::ChallengeSuccessModalOKClicked() {}

void ModalListener::RewardedVideoClickedOnChangeBallScene() {
    // Found at creation; a launcher built after the windows is found now.
    if (!launcher) launcher = engine().findFirst<Launcher>();
    Launcher* home = launcher.get();
    // Still null after the second search, so neither the modal can be closed nor the video
    // requested.
    if (!home) {
        rf::log::error("ModalListener.RewardedVideoClickedOnChangeBallScene: there is no home launcher");
        return;
    }
    home->CloseFreeStarsModal();
    home->WatchADForFreeStars();
}

// Reports only whether each callback is set. The value stays true after a callback has run,
// because nothing in this class clears it.
void ModalListener::report(rf::StateReport& r) const {
    r.object["OKMethod"] = static_cast<bool>(OKMethod);
    r.object["closeMethod"] = static_cast<bool>(closeMethod);
}

}  // namespace rowfall
