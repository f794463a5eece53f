#pragma once
// Preferences: the player's six small persistent values, kept in the key-value settings store.
// One live object exists (AG::Instance().pref); every reader and writer goes through it and calls
// Save() after a change. The store is read once, at construction; from then on memory is the truth.
#include <string>
#include <vector>

namespace rf {
class Settings;
}

namespace rowfall {

class Preferences {
  public:
    // Store keys.
    static constexpr const char* SOUND_ON = "SOUND_ON";
    static constexpr const char* MUSIC_ON = "MUSIC_ON";
    static constexpr const char* SELECTED_BALL = "SELECTED_BALL";
    static constexpr const char* STAR_COUNT = "STAR_COUNT";
    static constexpr const char* BEST_SCORE = "BEST_SCORE";
    static constexpr const char* BEST_LEVEL = "BEST_LEVEL";

    static constexpr const char* kDefaultBall = "Default";  // the skin every player owns

    /// Loads itself from the store.
    Preferences();
    /// Reads `store` as it stands (readFrom), without logging, setting aside or rewriting: for
    /// checking a settings file away from the live store.
    Preferences(const rf::Settings& store, std::vector<std::string>& problems);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Reads all six values; a missing key gives its default. A switch is on only for the exact text
    /// "True" (or a missing key); any other stored value reads as off.
    void Load();
    /// Reads the six values from `store` as Load() does, without logging or rewriting anything:
    /// a value of the wrong type or out of range (counts are 0 to the largest int; a whole number
    /// written as 25.0 still reads) gives the key's default and a line in `problems`.
    void readFrom(const rf::Settings& store, std::vector<std::string>& problems);
    /// Writes all six values, whatever changed, and has the store written to disk at once.
    void Save() const;

    bool isSoundOn = true;
    bool isMusicOn = true;
    std::string selectedBall = kDefaultBall;
    int StarCount = 0;
    int BestScore = 0;
    int BestLevel = 0;
};

}  // namespace rowfall
