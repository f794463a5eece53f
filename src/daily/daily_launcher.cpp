/*
 * Turns the calendar screen's buttons into level fetches, history records and scene changes.
 * Playing a day runs in two halves: PlayDailyChallenge passes the day's key to the downloader on
 * the same object, and OpenDailyChallenge takes the finished level into the game scene. The game
 * mode is a global, set before the scene is loaded so that the new scene starts with it in place.
 * Scene references may be empty, so each is checked before use.
 */
#include "daily/daily_launcher.h"

#include "daily/calendar_controller.h"
#include "daily/daily_challenge_downloader.h"
#include "platform/audio/audio_components.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

void DailyLauncher::onCreate() {
    engine().time().setScale(1.0f);
    if (rf::UiLabel* label = StarText.get()) label->text = std::to_string(AG::Instance().pref.StarCount);
}

void DailyLauncher::onFirstFrame() {
    // An observer that UpdateDailyChallengeStatus built earlier is replaced here by a fresh read
    // of the file; its changes were written at once, so the new one reads them back.
    observer.emplace();
    calendar = engine().findFirst<CalendarController>();
    if (!calendar) rf::log::error("DailyLauncher: there is no CalendarController in the scene");
    MessageModal = engine().findByName(AG::Modals::MessageModal());
    if (!MessageModal) rf::log::error("MessageModal is null!");
}

void DailyLauncher::PlayDailyChallenge() {
    rf::log::debug("PlayDailyChallenge");
    CalendarController* c = calendar.get();
    DailyChallengeDownloader* downloader = object().get<DailyChallengeDownloader>();
    if (!c || !downloader) {
        rf::log::error("PlayDailyChallenge: no calendar or no downloader");
        return;
    }
    // Must come before AG::Day is written: a second press during a fetch would otherwise change
    // the day while the level of the first is still on its way.
    if (downloader->fetching()) {
        rf::log::info("PlayDailyChallenge: a fetch is running; ignored");
        return;
    }
    const std::string key = c->getSelectedDate().format(AG::DayFormat());
    AG::Day() = key;
    downloader->fetchFromUrl(key);
}

void DailyLauncher::OpenDailyChallenge(GameSave level) {
    rf::log::debug("OpenDailyChallenge");
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    engine().loadScene(AG::Scenes::Start, std::move(level));
}

void DailyLauncher::OpenNormalGame() {
    rf::log::debug("OpenNormalGame");
    AG::GameMode() = AG::GAME_MODE::NORMAL_MODE;
    engine().loadScene(AG::Scenes::Start);
}

void DailyLauncher::OpenLauncherScene() {
    rf::log::debug("OpenLauncherScene");
    engine().loadScene(AG::Scenes::Launcher);
}

void DailyLauncher::DailyTask() {
    rf::log::debug("DailyTask");
    engine().loadScene(AG::Scenes::DailyChallenge);
}

void DailyLauncher::UpdateDailyChallengeStatus(const std::string& day, AG::DAILY_CHALLENGE_STATUS status) {
    // A status can arrive before onFirstFrame has built the observer.
    if (!observer) observer.emplace();
    observer->UpdateDailyChallengeStatus(day, status);
}

void DailyLauncher::OpenMessageModal(const std::string& title, const std::string& message) {
    rf::SceneObject* window = MessageModal.get();
    // openMessage is tested too, because calling an empty std::function throws.
    if (!window || !openMessage) {
        rf::log::error("DailyLauncher.OpenMessageModal: no message window; '{}' not shown", message);
        return;
    }
    openMessage(*window, title, message);
}

void DailyLauncher::SoundUpdate() {
    rf::log::debug("SoundUpdate");
    if (rf::AudioSource* source = object().get<rf::AudioSource>()) {
        if (AG::Instance().pref.isSoundOn) {
            source->play();
        } else {
            source->stop();
        }
    }
}

void DailyLauncher::MusicUpdate() {
    rf::log::debug("MusicUpdate");
    if (rf::AudioSource* source = object().get<rf::AudioSource>()) {
        if (AG::Instance().pref.isMusicOn) {
            source->play();
        } else {
            source->stop();
        }
    }
}

void DailyLauncher::QuitGame() { rf::log::debug("QuitGame"); }

}  // namespace rowfall
