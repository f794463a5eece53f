#pragma once
// MyController: the settings-and-exit panel of the pause window: the sound and music toggles with
// their on/off looks, help, saving the preferences, leaving the game scene and resuming. It acts on
// the scene's launcher.
//
// The toggles change only the preferences in memory; they are written when the preferences are
// saved, which closing the pause window does (the launcher's ClosePauseModal calls Save).
#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/scene/object.h"

namespace rowfall {

class LauncherBase;
}  // namespace rowfall

namespace rf {
class UiImage;
}

namespace rowfall {

class MyController : public rf::Script<MyController> {
  public:
    /// The sound toggle: an image widget, and a child named "Icon" with an image widget.
    rf::Ref<rf::SceneObject> soundObject;
    rf::SpriteId soundOn{rf::SpriteShape::SoundOn};
    rf::SpriteId soundOff{rf::SpriteShape::SoundOff};
    /// The music toggle, built like soundObject.
    rf::Ref<rf::SceneObject> musicObject;
    rf::SpriteId musicOn{rf::SpriteShape::MusicOn};
    rf::SpriteId musicOff{rf::SpriteShape::MusicOff};
    /// The help button; nothing reads it.
    rf::Ref<rf::SceneObject> helpObject;
    rf::Ref<rf::UiImage> soundImage;
    rf::Ref<rf::UiImage> soundIconImage;
    rf::Ref<rf::UiImage> musicImage;
    rf::Ref<rf::UiImage> musicIconImage;
    rf::Color onColor{};
    rf::Color offColor{};
    /// The scene's launcher. Left empty, the scene's one is found when first needed.
    rf::Ref<LauncherBase> launcher;

    void soundClicked();
    void musicClicked();
    void updateSound();
    void updateMusic();
    void helpClicked();
    /// Writes all preferences.
    void Save();
    /// Daily challenge: back to the calendar, nothing saved. Normal game: the board is saved, then
    /// home.
    void QuitFromGameScene();
    void ResumeGame();

    /** scene start: takes the toggles' image widgets and shows the stored settings */
    void onFirstFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] LauncherBase* theLauncher(const char* handler);
};

}  // namespace rowfall
