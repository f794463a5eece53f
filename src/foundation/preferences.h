#pragma once
// Preferences: the player's six small persistent values, kept in the key-value settings store.
// One live object exists (AG::Instance().pref); every reader and writer goes through it and calls
// Save() after a change. The store is read once, at construction; from then on memory is the truth.
#include <string>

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
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Reads all six values; a missing key gives its default. A switch is on only for the exact text
    /// "True" (or a missing key); any other stored value reads as off.
    void Load();
    /// Writes all six values, whatever changed, and has the store written to disk at once.
    void Save() const;

    bool isSoundOn = true;
    bool isMusicOn = true;
    std::string selectedBall = kDefaultBall;
    int StarCount = 0;
    int BestScore = 0;
    int BestLevel = 0;
};
