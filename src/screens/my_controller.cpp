/*
 * Flips the stored sound and music settings and carries each change to the button's look and to
 * the scene's launcher. The same two update methods run at scene start and after each click, so
 * the panel and the launcher show the stored setting from the first frame on. Help, quit and
 * resume are passed on to the launcher; when there is none, the error is logged and that step is
 * skipped.
 */
#include "screens/my_controller.h"

#include <nlohmann/json.hpp>

#include "audio/audio_center.h"
#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "screens/launcher_base.h"

namespace rowfall {

// Looks the launcher up once and keeps it; while none is found, each call searches again.
// `handler` only names the caller in the log. Callers must expect null.
LauncherBase* MyController::theLauncher(const char* handler) {
    if (!launcher) launcher = engine().findFirst<LauncherBase>();
    LauncherBase* l = launcher.get();
    if (!l) rf::log::error("MyController.{}: launcher is null!", handler);
    return l;
}

void MyController::onFirstFrame() {
    // Fills the two widget handles for one toggle. A missing button, image or "Icon" is logged
    // once here, and the update methods then pass over the empty handles.
    const auto imageOf = [](const rf::Ref<rf::SceneObject>& button, rf::Ref<rf::UiImage>& image,
                            rf::Ref<rf::UiImage>& icon, const char* name) {
        rf::SceneObject* o = button.get();
        if (!o) {
            rf::log::error("MyController: {} is null!", name);
            return;
        }
        image = o->get<rf::UiImage>();
        rf::SceneObject* iconObject = o->findChild("Icon");
        icon = iconObject ? iconObject->get<rf::UiImage>() : nullptr;
        if (!image || !icon) rf::log::error("MyController: {} needs an image and an \"Icon\" child with one", name);
    };
    imageOf(soundObject, soundImage, soundIconImage, "soundObject");
    imageOf(musicObject, musicImage, musicIconImage, "musicObject");
    updateSound();
    updateMusic();
}

void MyController::soundClicked() {
    // A reference into the preferences, so the flip below changes the stored value itself.
    bool& on = AG::Instance().pref.isSoundOn;
    on = !on;
    updateSound();
    AudioCenter::PlayUIButtonClick();
}

void MyController::musicClicked() {
    bool& on = AG::Instance().pref.isMusicOn;
    on = !on;
    // Comes after the flip, since it reads the preference again instead of taking the new value as
    // an argument.
    updateMusic();
    AudioCenter::PlayUIButtonClick();
}

void MyController::updateSound() {
    const bool on = AG::Instance().pref.isSoundOn;
    if (rf::UiImage* icon = soundIconImage.get()) icon->sprite = on ? soundOn : soundOff;
    if (rf::UiImage* image = soundImage.get()) image->color = on ? onColor : offColor;
    if (LauncherBase* l = theLauncher("updateSound")) l->SoundUpdate();
}

void MyController::updateMusic() {
    const bool on = AG::Instance().pref.isMusicOn;
    if (rf::UiImage* icon = musicIconImage.get()) icon->sprite = on ? musicOn : musicOff;
    if (rf::UiImage* image = musicImage.get()) image->color = on ? onColor : offColor;
    if (LauncherBase* l = theLauncher("updateMusic")) l->MusicUpdate();
}

void MyController::helpClicked() {
    if (LauncherBase* l = theLauncher("helpClicked")) l->OpenHelpPopupWindow();
    AudioCenter::PlayUIButtonClick();
}

void MyController::Save() {
    rf::log::debug("MyController.Save");
    AG::Instance().pref.Save();
}

void MyController::QuitFromGameScene() {
    LauncherBase* l = theLauncher("QuitFromGameScene");
    if (!l) return;
    if (AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE) {
        l->OpenDailyChallenge();
        return;
    }
    // The board is saved before the move home is asked for; the daily branch above returns before
    // reaching this.
    l->SaveGame();
    l->MoveToHome();
}

void MyController::ResumeGame() {
    if (LauncherBase* l = theLauncher("ResumeGame")) l->ResumeGame();
}

void MyController::report(rf::StateReport& r) const {
    const Preferences& pref = AG::Instance().pref;
    r.object["isSoundOn"] = pref.isSoundOn;
    r.object["isMusicOn"] = pref.isMusicOn;
}

}  // namespace rowfall
