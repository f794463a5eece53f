/*
 * Turns button presses, ad events and game results into window, scene and audio operations. The
 * window references are filled by name on the first frame; later calls look up the component they
 * need on those references each time, so a missing window usually ends in a log line. Operations
 * here call the virtual UpdateScreen and ResumeGame, so a subclass's overrides run in the middle
 * of these flows. The ad wait shares one flag, waitForAd, which opening and closing the wait
 * window set and clear.
 */
#include "screens/launcher_base.h"

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <utility>

#include "ads/rewarded_ads_component.h"
#include "audio/audio_center.h"
#include "content/color_theme.h"
#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/store/files.h"
#include "platform/ui/ui.h"
#include "round/gm.h"
#include "screens/modal_holders.h"
#include "screens/modal_listener.h"
#include "screens/my_controller.h"
#include "screens/my_progress_bar.h"
#include "screens/settings_window.h"
#include "screens/watch_rewarded_video.h"

namespace rowfall {

namespace {

using WindowField = rf::Ref<rf::SceneObject> LauncherBase::*;

// Ties a field's name, used in reports, to the member it fills and the name its object has in the
// scene. The name is a reference, so an entry must not outlive that string.
struct WindowEntry {
    const char* field;
    WindowField member;
    const std::string& name;
};

// The windows a scene must have, in the order their absence is reported.
const char* const kLauncherChecks[] = {"AdLoadModal", "HowToPlayModal", "GetGiftModal"};
// These strings must match the field column of the table in onFirstFrame exactly; one that matches
// nothing is skipped without a report. FreeStarsModal is not listed for this scene, so its absence
// is logged when ShowNotEnoughStarModal needs it.
const char* const kStartChecks[] = {"AdLoadModal",    "GetGiftModal",       "ChallengeFailedModal", "GameOverModal",
                                    "HowToPlayModal", "OneMoreChanceModal", "MessageModal",         "GrowlModal",
                                    "PauseModal",     "BuyConfirmModal"};
const char* const kChangeBallChecks[] = {"AdLoadModal", "GetGiftModal", "BuyConfirmModal", "FreeStarsModal"};

// Returns null both for an empty reference and for an object without a T, so callers need one test
// but cannot tell the two cases apart.
template <class T>
T* componentOn(const rf::Ref<rf::SceneObject>& window) {
    rf::SceneObject* o = window.get();
    return o ? o->get<T>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Overridable slots

void LauncherBase::onCreate() {
    // Ad events of the whole app go to the launcher that registered last.
    if (RewardedAdsComponent* ads = RewardedAdsComponent::Instance()) {
        // This runs for each launcher created while the service exists, so Init has to tolerate
        // being repeated.
        ads->Init();
        ads->UpdateListener(this);
    }
    AudioCenter::Init();
    My::ColorTheme::Init();
}

void LauncherBase::onFrame() {
    // The failure itself is on stderr already; the player only needs to know progress is at risk.
    if (const std::optional<int> err = rf::files::takeWriteFailure()) {
        ConfigureAndOpenGrowlModal(rf::files::saveFailureText(*err));
    }
}

void LauncherBase::onFirstFrame() {
    // Whatever the previous scene left (a paused game), a scene starts with game time running.
    engine().time().setScale(1.0f);
    // The player's keys, aim speed, volumes and motion, whichever scene the program started in.
    applyPlayerSettings(AG::Instance().settings, engine());

    const WindowEntry windows[] = {
        {"AdLoadModal", &LauncherBase::AdLoadModal, AG::Modals::AdLoad()},
        {"ChallengeFailedModal", &LauncherBase::ChallengeFailedModal, AG::Modals::ChallengeFailed()},
        {"GameOverModal", &LauncherBase::GameOverModal, AG::Modals::GameOver()},
        {"HowToPlayModal", &LauncherBase::HowToPlayModal, AG::Modals::HowToPlay()},
        {"GetGiftModal", &LauncherBase::GetGiftModal, AG::Modals::GetGift()},
        {"BuyConfirmModal", &LauncherBase::BuyConfirmModal, AG::Modals::BuyConfirm()},
        {"FreeStarsModal", &LauncherBase::FreeStarsModal, AG::Modals::FreeStars()},
        {"OneMoreChanceModal", &LauncherBase::OneMoreChanceModal, AG::Modals::OneMoreChanceModal()},
        {"MessageModal", &LauncherBase::MessageModal, AG::Modals::MessageModal()},
        {"GrowlModal", &LauncherBase::GrowlModal, AG::Modals::GrowlModal()},
        {"PauseModal", &LauncherBase::PauseModal, AG::Modals::PauseModal()},
    };
    // All the fields are looked up in any scene, including windows that scene is not expected to
    // have; the checks below decide which absences count.
    for (const WindowEntry& w : windows) this->*w.member = engine().findByName(w.name);

    // Stays empty for a scene not named below, so nothing is reported there.
    std::span<const char* const> checks;
    const std::string& scene = engine().activeSceneName();
    if (scene == AG::Scenes::Launcher) {
        checks = kLauncherChecks;
    } else if (scene == AG::Scenes::Start) {
        checks = kStartChecks;
    } else if (scene == AG::Scenes::ChangeBall) {
        checks = kChangeBallChecks;
    }
    // The outer loop follows the check list, so reports come in its order and not in the table's.
    for (const char* field : checks) {
        for (const WindowEntry& w : windows) {
            // The string_view compares the characters; == on two const char* would compare
            // addresses.
            if (std::string_view(w.field) == field && !(this->*w.member)) rf::log::error("{} is null!", field);
        }
    }

    // Comes last and is virtual, so a subclass's version runs with the window references already
    // filled.
    UpdateScreen();
}

void LauncherBase::OpenLauncherScene() {
    // The manager is ended before the load is requested. MoveToHome asks for the same destination
    // but leaves the manager alone.
    if (GM* g = GM::getInstance()) g->destroy();
    engine().loadScene(AG::sceneAfterDaily(AG::Scenes::Launcher));
}

void LauncherBase::ResumeGame() {}

void LauncherBase::UpdateScreen() {
    if (rf::UiLabel* label = StarText.get()) label->text = std::to_string(AG::Instance().pref.StarCount);
}

void LauncherBase::AdClosed() {}

void LauncherBase::WaitForAdTimedOut() {
    const auto* window = componentOn<rf::ModalWindow>(AdLoadModal);
    // This must be read before the close below, which would make it false every time. If the
    // player already dismissed the window, showing is false: the flag is still cleared, but no
    // message appears.
    const bool showing = window && window->isOpen();
    CloseWaitPopupWindow();
    if (showing) OpenMessageModal(RewardedAdsComponent::kUnavailableTitle, RewardedAdsComponent::kUnavailableMessage);
}

void LauncherBase::VideoClosedEarly() { ShowNotice(RewardedAdsComponent::kClosedEarlyNotice); }

// ---------------------------------------------------------------------------------------------
// Scene navigation

void LauncherBase::StartNormalGame() {
    // GameMode() gives a reference, so this assignment sets the shared mode. It comes before the
    // load so that the new scene finds the right mode, and unlike the daily start no scene
    // argument is passed.
    AG::GameMode() = AG::GAME_MODE::NORMAL_MODE;
    engine().loadScene(AG::Scenes::Start);
}

void LauncherBase::StartDailyChallenge() {
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    // From the game scene, the day being played comes along: it is what the scene was loaded with.
    engine().loadScene(AG::Scenes::Start, engine().sceneArgument());
}

void LauncherBase::RestartDailyChallenge() { StartDailyChallenge(); }

void LauncherBase::OpenDailyChallenge() { engine().loadScene(AG::sceneAfterDaily(AG::Scenes::DailyChallenge)); }

void LauncherBase::OpenChangeBallScene() { engine().loadScene(AG::Scenes::ChangeBall); }

void LauncherBase::MoveToHome() { engine().loadScene(AG::sceneAfterDaily(AG::Scenes::Launcher)); }

// Without a game manager nothing is saved; the call only leaves a log line.
void LauncherBase::SaveGame() {
    if (GM* g = GM::getInstance()) {
        g->HomeSaveProgress();
    } else {
        rf::log::error("LauncherBase.SaveGame: there is no game manager");
    }
}

void LauncherBase::HomeSaveProgres() {}

void LauncherBase::QuitGame() {}

// ---------------------------------------------------------------------------------------------
// Settings

void LauncherBase::SoundUpdate() {
    // Copies the stored preference to the audio centre, so the preference has to be changed before
    // this is called. MusicUpdate relies on the same order.
    if (AudioCenter* audio = AudioCenter::Instance()) audio->SoundStatus = AG::Instance().pref.isSoundOn;
}

void LauncherBase::MusicUpdate() { AudioCenter::PlayGameMusic(AG::Instance().pref.isMusicOn); }

// ---------------------------------------------------------------------------------------------
// Reward videos

namespace {
// Logs the absent service under the caller's name and returns null, which lets the three callers
// below simply skip their request.
RewardedAdsComponent* adService(const char* operation) {
    RewardedAdsComponent* ads = RewardedAdsComponent::Instance();
    if (!ads) rf::log::error("LauncherBase.{}: no rewarded-ad service", operation);
    return ads;
}
}  // namespace

void LauncherBase::WatchADForFreeStars() {
    if (RewardedAdsComponent* ads = adService("WatchADForFreeStars")) ads->UserChoseToWatchAd();
}

void LauncherBase::WatchADForChangeBall() {
    if (RewardedAdsComponent* ads = adService("WatchADForChangeBall")) ads->UserChoseToWatchAdForChangeBall();
}

void LauncherBase::WatchADForContinue() {
    if (RewardedAdsComponent* ads = adService("WatchADForContinue")) ads->UserChoseToWatchAdForContinue();
}

// Also the OK action of the free-stars window, set in ShowNotEnoughStarModal.
void LauncherBase::RewardedVideoClicked() { WatchADForFreeStars(); }

// ---------------------------------------------------------------------------------------------
// Windows

void LauncherBase::openWindow(const rf::Ref<rf::SceneObject>& window, const char* operation) const {
    // An object that exists but has no ModalWindow is reported as missing too.
    if (auto* w = componentOn<rf::ModalWindow>(window)) {
        w->open();
    } else {
        rf::log::error("LauncherBase.{}: the window is missing", operation);
    }
}

void LauncherBase::closeWindow(const rf::Ref<rf::SceneObject>& window, const char* operation) const {
    if (auto* w = componentOn<rf::ModalWindow>(window)) {
        w->close();
    } else {
        rf::log::error("LauncherBase.{}: the window is missing", operation);
    }
}

// The callback is taken by value and moved on, which spares a copy of what it captured. With no
// holder on the window, the callback is dropped without being run.
void LauncherBase::ConfigureAndOpenGetGiftModal(int count, const std::string& message, Del method) {
    if (auto* holder = componentOn<GetGiftModalHolder>(GetGiftModal))
        holder->OpenWindow(count, message, std::move(method));
}

void LauncherBase::CloseGetGiftModal() {
    if (auto* holder = componentOn<GetGiftModalHolder>(GetGiftModal)) {
        holder->CloseWindow();
    } else {
        rf::log::error("LauncherBase.CloseGetGiftModal: the gift window is missing");
    }
}

void LauncherBase::OpenGetGiftPopupWindow() {
    // A gift for a video ends no run: no score on it.
    if (auto* summary = componentOn<RunSummaryHolder>(GetGiftModal)) summary->Hide();
    // The callback holds a Ref instead of a bare this: if the launcher is gone when the player
    // confirms, get() gives null and nothing happens.
    ConfigureAndOpenGetGiftModal(10, "Congratulations!\nCollect Gifts!", [ref = rf::Ref<LauncherBase>(this)] {
        if (LauncherBase* self = ref.get()) self->GetGiftOKClicked();
    });
}

void LauncherBase::GetGiftOKClicked() {
    AudioCenter::PlayCollectGift();
    // Both calls are virtual. In a launcher that does not override ResumeGame, confirming the gift
    // just plays the sound and refreshes the labels.
    ResumeGame();
    UpdateScreen();
}

void LauncherBase::ConfigureAndOpenGrowlModal(const std::string& message) {
    if (auto* holder = componentOn<GrowlModalHolder>(GrowlModal)) {
        holder->OpenWindow(message);
    } else {
        // The message goes into the log so its text is not lost when there is no window to show
        // it.
        rf::log::error("LauncherBase.ConfigureAndOpenGrowlModal: the growl window is missing ({})", message);
    }
}

void LauncherBase::ShowNotice(const std::string& message) {
    if (auto* holder = componentOn<GrowlModalHolder>(GrowlModal)) {
        holder->OpenNotice(message);
    } else {
        rf::log::error("LauncherBase.ShowNotice: the growl window is missing ({})", message);
    }
}

void LauncherBase::OpenMessageModal(const std::string& title, const std::string& message) {
    if (auto* holder = componentOn<MessageModalHolder>(MessageModal)) {
        holder->OpenWindow(title, message);
    } else {
        rf::log::error("LauncherBase.OpenMessageModal: the message window is missing ({})", title);
    }
}

void LauncherBase::OpenHelpPopupWindow() { openWindow(HowToPlayModal, "OpenHelpPopupWindow"); }

void LauncherBase::OpenWaitPopupWindow() {
    // Set before the window is looked up, so IsWaitingForAd answers true even if the window is
    // missing and only the log shows it.
    waitForAd = true;
    if (auto* loading = componentOn<WatchRewardedVideo>(AdLoadModal)) loading->StartAnimator();
    openWindow(AdLoadModal, "OpenWaitPopupWindow");
}

void LauncherBase::CloseWaitPopupWindow() {
    // Cleared ahead of the early return below, so the wait ends even in a scene without the
    // window.
    waitForAd = false;
    if (!AdLoadModal) {
        rf::log::error("AdLoadModal is null!!");
        return;
    }
    // A window lacking the animation component is logged but still closed, so it cannot stay on
    // screen for that reason.
    if (auto* loading = componentOn<WatchRewardedVideo>(AdLoadModal)) {
        loading->StopAnimator();
    } else {
        rf::log::error("loadingModal is null!!");
    }
    closeWindow(AdLoadModal, "CloseWaitPopupWindow");
}

bool LauncherBase::IsWaitingForAd() { return waitForAd; }

void LauncherBase::ShowNotEnoughStarModal(const ModalClose& callback) {
    auto* listener = componentOn<ModalListener>(FreeStarsModal);
    if (!listener) {
        // Nobody could answer the window: run its close action so the caller never waits forever.
        rf::log::error("LauncherBase.ShowNotEnoughStarModal: the free-stars window is missing");
        if (callback) callback();
        return;
    }
    // Both actions are replaced on each call, so the window answers to the latest caller and an
    // earlier caller's callback is discarded. They are set before the window opens, so no answer
    // can reach an old one.
    listener->closeMethod = callback;
    listener->OKMethod = [ref = rf::Ref<LauncherBase>(this)] {
        if (LauncherBase* self = ref.get()) self->RewardedVideoClicked();
    };
    // The text is optional: without a holder or label the window still opens, with its actions in
    // place.
    if (auto* holder = componentOn<FreeStarsHolder>(FreeStarsModal)) {
        if (rf::UiLabel* label = holder->Message.get()) {
            label->text = "You have not enough stars!\nYou can get more stars now.";
        }
    }
    openWindow(FreeStarsModal, "ShowNotEnoughStarModal");
}

void LauncherBase::CloseFreeStarsModal() {
    // Unlike the other close operations, this one stays silent when the window does not exist, so
    // it can be called in scenes that have none.
    if (FreeStarsModal) closeWindow(FreeStarsModal, "CloseFreeStarsModal");
}

void LauncherBase::OpenChallengeFailedPopupWindow() {
    openWindow(ChallengeFailedModal, "OpenChallengeFailedPopupWindow");
    // The sound plays whether or not the window could be opened.
    AudioCenter::PlayChallengeFailed();
}

void LauncherBase::ShowRunSummary(int level, int score, bool newBest) {
    // The three windows are filled together, whichever of them opens afterwards. The list holds
    // pointers so the references are not copied, and a window without a summary is skipped.
    // OpenGetGiftPopupWindow later hides the gift window's summary again.
    for (const rf::Ref<rf::SceneObject>* window : {&GameOverModal, &ChallengeFailedModal, &GetGiftModal}) {
        if (auto* summary = componentOn<RunSummaryHolder>(*window)) summary->Show(level, score, newBest);
    }
}

void LauncherBase::OpenGameOverPopupWindow() { openWindow(GameOverModal, "OpenGameOverPopupWindow"); }

void LauncherBase::CloseGameOverModal() { closeWindow(GameOverModal, "CloseGameOverModal"); }

void LauncherBase::OpenOneMoreChanceModal() {
    AudioCenter::PlayTickTock();
    rf::SceneObject* window = OneMoreChanceModal.get();
    // The bar is searched for below the window object, not just on it. It restarts from 0 here so
    // that no progress from an earlier showing remains when the window opens.
    if (MyProgressBar* bar = window ? window->getInChildren<MyProgressBar>() : nullptr) {
        bar->currentPercent = 0.0f;
        bar->isOn = true;
    }
    openWindow(OneMoreChanceModal, "OpenOneMoreChanceModal");
}

void LauncherBase::ImmediateCloseOneMoreChanceModal() {
    closeWindow(OneMoreChanceModal, "ImmediateCloseOneMoreChanceModal");
    rf::SceneObject* window = OneMoreChanceModal.get();
    // Stops the bar as well as emptying it, so it does not keep running behind a closed window.
    // OpenOneMoreChanceModal switches it on again.
    if (MyProgressBar* bar = window ? window->getInChildren<MyProgressBar>() : nullptr) {
        bar->currentPercent = 0.0f;
        bar->isOn = false;
    }
}

void LauncherBase::OpenPauseModal() {
    if (auto* listener = componentOn<ModalListener>(PauseModal)) {
        // Sends the window's close action through ClosePauseModal, so closing that way also saves
        // and resumes. The Ref guards against a launcher that no longer exists.
        listener->closeMethod = [ref = rf::Ref<LauncherBase>(this)] {
            if (LauncherBase* self = ref.get()) self->ClosePauseModal();
        };
    }
    // Tested here because openWindow would only log the absence and the game would stay paused.
    if (!componentOn<rf::ModalWindow>(PauseModal)) {
        // A pause nobody can see or close would freeze the game for good.
        rf::log::error("LauncherBase.OpenPauseModal: the pause window is missing; the game goes on");
        ResumeGame();
        return;
    }
    openWindow(PauseModal, "OpenPauseModal");
}

void LauncherBase::ClosePauseModal() {
    // Fetched once, before the window closes, and used on both sides of the close: save first,
    // then close, then resume.
    MyController* controller = componentOn<MyController>(PauseModal);
    if (controller) {
        controller->Save();
    } else {
        rf::log::error("LauncherBase.ClosePauseModal: the pause window has no MyController");
    }
    closeWindow(PauseModal, "ClosePauseModal");
    if (controller) {
        controller->ResumeGame();
    } else {
        // Without a controller nothing is saved, but the game must still leave the pause, so the
        // launcher's own virtual ResumeGame takes over.
        ResumeGame();
    }
}

void LauncherBase::report(rf::StateReport& r) const { r.object["waitForAd"] = waitForAd; }

}  // namespace rowfall
