#pragma once
// PlayerSettings: what the settings window changes, kept in the same settings store as the
// preferences, under keys of its own beside theirs: the two volumes, the aim sensitivity, reduced
// motion, fullscreen, the text size, high-contrast bricks, the colour-blind-safe palette and the keys
// and controller buttons of the bound actions. A missing key gives
// its default; a bad value (wrong type, out of range, an unknown key name, a key bound twice) gives
// the default too, with a log line, as the preferences do.
#include <string>
#include <vector>

#include "platform/input/bindings.h"

namespace rf {
class Settings;
}

namespace rowfall {

class PlayerSettings {
  public:
    static constexpr const char* EFFECTS_VOLUME = "EFFECTS_VOLUME";
    static constexpr const char* MUSIC_VOLUME = "MUSIC_VOLUME";
    static constexpr const char* AIM_SENSITIVITY = "AIM_SENSITIVITY";
    static constexpr const char* REDUCED_MOTION = "REDUCED_MOTION";
    static constexpr const char* FULLSCREEN = "FULLSCREEN";
    static constexpr const char* TEXT_SIZE = "TEXT_SIZE";  // "Normal" or "Large"
    static constexpr const char* HIGH_CONTRAST = "HIGH_CONTRAST";
    static constexpr const char* COLOUR_BLIND = "COLOUR_BLIND";
    static constexpr const char* kTextNormal = "Normal";
    static constexpr const char* kTextLarge = "Large";
    /// "KEY_FIRE", "PAD_FIRE", ... one of each per action (rf::actionName in upper case).
    static std::string keySetting(rf::Action a);
    static std::string padSetting(rf::Action a);

    static constexpr int kMaxVolume = 100;
    static constexpr int kMinSensitivity = 25;  // per cent of the made speed
    static constexpr int kMaxSensitivity = 300;

    int effectsVolume = kMaxVolume;  // 0 .. 100
    int musicVolume = kMaxVolume;
    int aimSensitivity = 100;  // per cent
    bool reducedMotion = false;
    bool fullscreen = false;
    bool largeText = false;
    bool highContrast = false;  // bricks drawn dark with a light edge, numbers in white
    bool colourBlind = false;   // bricks take the colour-blind-safe colours, one per counter range
    rf::Bindings bindings = rf::Bindings::defaults();

    /// Reads every value from `store`; each bad one gets its default and a line in `problems`.
    void readFrom(const rf::Settings& store, std::vector<std::string>& problems);
    /// Reads the process-wide store, logging each bad value.
    void Load();
    /// Writes every value into the process-wide store and the store to disk.
    void Save() const;
};

}  // namespace rowfall
