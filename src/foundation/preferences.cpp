#include "foundation/preferences.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "foundation/stored_value_text.h"
#include "platform/log/log.h"
#include "platform/store/settings.h"

namespace rowfall {

namespace {

constexpr const char* kOn = kStoredOn;
constexpr const char* kOff = kStoredOff;

std::string shown(const nlohmann::json& v) { return shownStoredValue(v); }

bool readSwitch(const rf::Settings& store, const char* key, std::vector<std::string>& problems) {
    const std::optional<nlohmann::json> v = store.value(key);
    if (!v) return true;
    if (!v->is_string()) {
        problems.push_back(std::string(key) + " is " + shown(*v) + ", not the text \"True\" or \"False\"");
        return false;
    }
    return v->get<std::string>() == kOn;  // exact and case-sensitive: "true" reads as off
}

std::string readName(const rf::Settings& store, const char* key, const char* fallback,
                     std::vector<std::string>& problems) {
    const std::optional<nlohmann::json> v = store.value(key);
    if (!v) return fallback;
    if (!v->is_string()) {
        problems.push_back(std::string(key) + " is " + shown(*v) + ", not a name");
        return fallback;
    }
    return v->get<std::string>();
}

int readCount(const rf::Settings& store, const char* key, std::vector<std::string>& problems) {
    const std::optional<nlohmann::json> v = store.value(key);
    if (!v) return 0;
    constexpr auto kMax = std::numeric_limits<int>::max();
    if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax))
            return static_cast<int>(v->get<std::uint64_t>());
    } else if (v->is_number_integer()) {
        const std::int64_t n = v->get<std::int64_t>();
        if (n >= 0 && n <= kMax) return static_cast<int>(n);
    } else if (v->is_number_float()) {
        // A whole number written with a decimal point by a hand or another tool: still readable.
        const double d = v->get<double>();
        if (std::isfinite(d) && d >= 0.0 && d <= static_cast<double>(kMax) && d == std::floor(d))
            return static_cast<int>(d);
    } else {
        problems.push_back(std::string(key) + " is " + shown(*v) + ", not a number");
        return 0;
    }
    problems.push_back(std::string(key) + " is " + shown(*v) + ", not a whole number from 0 to " +
                       std::to_string(kMax));
    return 0;
}

}  // namespace

Preferences::Preferences() {
    rf::log::debug("Preferences constructor.");
    Load();
    rf::log::debug("Preferences loaded!");
}

Preferences::Preferences(const rf::Settings& store, std::vector<std::string>& problems) { readFrom(store, problems); }

void Preferences::readFrom(const rf::Settings& store, std::vector<std::string>& problems) {
    isSoundOn = readSwitch(store, SOUND_ON, problems);
    isMusicOn = readSwitch(store, MUSIC_ON, problems);
    selectedBall = readName(store, SELECTED_BALL, kDefaultBall, problems);
    StarCount = readCount(store, STAR_COUNT, problems);
    BestScore = readCount(store, BEST_SCORE, problems);
    BestLevel = readCount(store, BEST_LEVEL, problems);
}

void Preferences::Load() {
    rf::Settings& store = rf::settings();
    std::vector<std::string> problems;
    readFrom(store, problems);
    if (problems.empty()) return;
    // The readable values are kept; each bad one is named, and the file as it was goes aside
    // before the repaired values replace it.
    for (const std::string& p : problems) rf::log::warn("Preferences: {}; its default is used", p);
    if (const std::optional<std::string> aside = store.setAsideFile()) {
        rf::log::warn("Preferences: the settings file as it was is kept as '{}'", *aside);
    } else {
        // Rewriting now would lose the original; the next change of a value writes the file.
        rf::log::error("Preferences: the settings file could not be set aside; not rewritten now");
        return;
    }
    Save();
}

void Preferences::Save() const {
    rf::Settings& store = rf::settings();
    store.setString(SOUND_ON, isSoundOn ? kOn : kOff);
    store.setString(MUSIC_ON, isMusicOn ? kOn : kOff);
    store.setString(SELECTED_BALL, selectedBall);
    store.setInt(STAR_COUNT, StarCount);
    store.setInt(BEST_SCORE, BestScore);
    store.setInt(BEST_LEVEL, BestLevel);
    // Saved often in play (stars, best score): the writer thread writes it, so no frame waits for the disk.
    store.saveLater();
}

}  // namespace rowfall
