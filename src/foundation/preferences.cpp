#include "foundation/preferences.h"

#include "platform/log/log.h"
#include "platform/store/settings.h"

namespace {

constexpr const char* kOn = "True";
constexpr const char* kOff = "False";

bool readSwitch(const rf::Settings& store, const char* key) {
    if (!store.has(key)) return true;
    return store.getString(key) == kOn;  // exact and case-sensitive: "true" reads as off
}

}  // namespace

Preferences::Preferences() {
    rf::log::info("Preferences constructor.");
    Load();
    rf::log::info("Preferences loaded!");
}

void Preferences::Load() {
    const rf::Settings& store = rf::settings();
    isSoundOn = readSwitch(store, SOUND_ON);
    isMusicOn = readSwitch(store, MUSIC_ON);
    selectedBall = store.getString(SELECTED_BALL, kDefaultBall);
    StarCount = store.getInt(STAR_COUNT, 0);
    BestScore = store.getInt(BEST_SCORE, 0);
    BestLevel = store.getInt(BEST_LEVEL, 0);
}

void Preferences::Save() const {
    rf::Settings& store = rf::settings();
    store.setString(SOUND_ON, isSoundOn ? kOn : kOff);
    store.setString(MUSIC_ON, isMusicOn ? kOn : kOff);
    store.setString(SELECTED_BALL, selectedBall);
    store.setInt(STAR_COUNT, StarCount);
    store.setInt(BEST_SCORE, BestScore);
    store.setInt(BEST_LEVEL, BestLevel);
    if (!store.save()) rf::log::error("Preferences.Save: the settings store could not be written");
}
