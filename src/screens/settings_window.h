#pragma once
// The "Settings" window, opened from the gear on the home screen and from the pause window: the
// effects and music volumes (0 to 100; the sound and music switches stay as they were and mute
// without losing the volume), the aim speed of keys and stick, reduced motion, the text size,
// high-contrast bricks, the colour-blind-safe brick colours, and the keys and
// controller buttons of fire, collect, pause and the two boosters, with a reset. Each change is
// applied at once and saved with the settings (PlayerSettings).
//
// A control is remapped by pressing its key or button entry and then the new key or button; Escape
// or B keeps the old one, and a key that is kept for moving around or that another action uses is
// refused with a note saying why.
#include <string>

#include "platform/input/bindings.h"
#include "platform/scene/object.h"

namespace rf {
class Engine;
class UiLabel;
}  // namespace rf

namespace rowfall {

class PlayerSettings;

inline constexpr const char* kSettingsWindowName = "Settings";

/// Puts the player's settings to work: bindings and aim speed on the input, volumes on the audio
/// centre, reduced motion on the tweens.
void applyPlayerSettings(const PlayerSettings& settings, rf::Engine& engine);

class SettingsWindow : public rf::Script<SettingsWindow> {
  public:
    /// Changes by these steps.
    static constexpr int kVolumeStep = 10;
    static constexpr int kSensitivityStep = 25;

    void ChangeEffects(int by);
    void ChangeMusic(int by);
    void ChangeSensitivity(int by);
    void ToggleReducedMotion();
    void ToggleTextSize();
    void ToggleHighContrast();
    void ToggleColourBlind();
    /// Waits for the next key (or controller button) for `action`.
    void StartRemap(rf::Action action, bool controller);
    void ResetControls();
    void Close();

    /// What the window shows, refreshed after every change.
    void Refresh();
    /** shows the values when the scene starts */
    void onFirstFrame() override;
    /** while a remap waits: takes the next key or button; Escape or B (or the window closing) gives up */
    void onFrame() override;

    /// The note under the controls ("Space already does FIRE").
    [[nodiscard]] const std::string& note() const { return note_; }
    [[nodiscard]] bool waitingForKey() const { return waiting_; }
    void report(rf::StateReport& r) const override;

  private:
    void changed();
    /// Turns one of the player's switches over and applies it.
    void flip(bool PlayerSettings::*setting);
    void finishRemap(const std::string& note);
    bool waiting_ = false;
    bool waitingController_ = false;
    rf::Action waitingFor_ = rf::Action::Fire;
    std::string note_;
};

/// Opens the settings window built on `canvas`.
void openSettingsWindow(rf::SceneObject& canvas);

/// Builds the window (closed) on a modal canvas.
rf::SceneObject& buildSettingsModal(rf::SceneObject& canvas);

}  // namespace rowfall
