/*
 * Moves the player's options between the key-value settings store and the fields of
 * PlayerSettings. Load() hands the process-wide store to readFrom(), which sets each field through
 * a small checking reader and gathers complaints in a list that Load() then logs. The readers
 * treat a missing key as normal and give the default silently, while a bad value gives the default
 * plus a complaint. Loading writes nothing back, so a bad value stays in the store until Save()
 * replaces it with the value in memory.
 */
#include "foundation/player_settings.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "foundation/stored_value_text.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/settings.h"

namespace rowfall {

namespace {

constexpr const char* kOn = kStoredOn;
constexpr const char* kOff = kStoredOff;

std::string shown(const nlohmann::json& v) { return shownStoredValue(v); }

// Both ends of the range are allowed. With 25 to 300 and a fallback of 100, a stored 300 is kept,
// while 301 gives 100 and a line in problems. An out-of-range number is not clamped to the nearest
// end.
int readRange(const rf::Settings& store, const char* key, int low, int high, int fallback,
              std::vector<std::string>& problems) {
    const std::optional<nlohmann::json> v = store.value(key);
    if (!v) return fallback;
    // A number written with a decimal point, such as 100.0, is a float to the JSON library and so
    // is refused here, unlike the counts in Preferences.
    if (v->is_number_integer()) {
        // Compared in 64 bits before narrowing: 4294967346 cut to a 32-bit int first would become
        // 50 and pass as a valid volume.
        const auto n = v->get<std::int64_t>();
        if (n >= low && n <= high) return static_cast<int>(n);
    }
    problems.push_back(std::string(key) + " is " + shown(*v) + ", not a whole number from " + std::to_string(low) +
                       " to " + std::to_string(high));
    return fallback;
}

// Stricter than the switch reader in Preferences: a text other than the two exact ones, such as
// "true", is reported and gives the fallback instead of quietly reading as off.
bool readSwitch(const rf::Settings& store, const char* key, bool fallback, std::vector<std::string>& problems) {
    const std::optional<nlohmann::json> v = store.value(key);
    if (!v) return fallback;
    if (v->is_string() && (v->get<std::string>() == kOn || v->get<std::string>() == kOff))
        return v->get<std::string>() == kOn;
    problems.push_back(std::string(key) + " is " + shown(*v) + ", not the text \"True\" or \"False\"");
    return fallback;
}

// Returns true for large text. The match is case-sensitive, and normal size is the answer for a
// missing or bad value.
bool readTextSize(const rf::Settings& store, std::vector<std::string>& problems) {
    const std::optional<nlohmann::json> v = store.value(PlayerSettings::TEXT_SIZE);
    if (!v) return false;
    if (v->is_string() &&
        (v->get<std::string>() == PlayerSettings::kTextNormal || v->get<std::string>() == PlayerSettings::kTextLarge))
        return v->get<std::string>() == PlayerSettings::kTextLarge;
    problems.push_back(std::string(PlayerSettings::TEXT_SIZE) + " is " + shown(*v) +
                       ", not the text \"Normal\" or \"Large\"");
    return false;
}

std::string upper(const char* s) {
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// readFrom() and Save() both build their keys here, so the two stay in step. The key follows the
// action's name: renaming an action makes its stored binding read as missing.
std::string PlayerSettings::keySetting(rf::Action a) { return "KEY_" + upper(rf::actionName(a)); }
std::string PlayerSettings::padSetting(rf::Action a) { return "PAD_" + upper(rf::actionName(a)); }

void PlayerSettings::readFrom(const rf::Settings& store, std::vector<std::string>& problems) {
    effectsVolume = readRange(store, EFFECTS_VOLUME, 0, kMaxVolume, kMaxVolume, problems);
    musicVolume = readRange(store, MUSIC_VOLUME, 0, kMaxVolume, kMaxVolume, problems);
    aimSensitivity = readRange(store, AIM_SENSITIVITY, kMinSensitivity, kMaxSensitivity, 100, problems);
    reducedMotion = readSwitch(store, REDUCED_MOTION, false, problems);
    fullscreen = readSwitch(store, FULLSCREEN, false, problems);
    largeText = readTextSize(store, problems);
    highContrast = readSwitch(store, HIGH_CONTRAST, false, problems);
    colourBlind = readSwitch(store, COLOUR_BLIND, false, problems);

    // Bindings: each named key or button must exist and be free; one that is not leaves the whole
    // table at its defaults, since a half-applied table could bind one key twice.
    rf::Bindings read = rf::Bindings::defaults();
    bool good = true;
    // Actions are bound in order onto a copy of the defaults, so whether a key counts as free
    // depends on the bindings made before it. The loop ends at the first failure, so at most one
    // binding problem is reported per read.
    for (std::size_t i = 0; i < rf::kActionCount && good; ++i) {
        const auto action = static_cast<rf::Action>(i);
        std::string why;
        if (const auto v = store.value(keySetting(action))) {
            // A value that is not text becomes Key::Other, the same result that marks an unusable
            // name, so one test below covers both.
            const rf::Key k = v->is_string() ? rf::keyFromName(v->get<std::string>()) : rf::Key::Other;
            if (k == rf::Key::Other || !read.bindKey(action, k, why)) {
                problems.push_back(keySetting(action) + " is " + shown(*v) + ", not a free key" +
                                   (why.empty() ? "" : " (" + why + ")"));
                good = false;
            }
        }
        // Skipped once this action's key has failed, as the table is already going to be
        // discarded.
        if (const auto v = store.value(padSetting(action)); v && good) {
            const rf::PadButton b = v->is_string() ? rf::padButtonFromName(v->get<std::string>()) : rf::PadButton::None;
            if (b == rf::PadButton::None || !read.bindButton(action, b, why)) {
                problems.push_back(padSetting(action) + " is " + shown(*v) + ", not a free controller button" +
                                   (why.empty() ? "" : " (" + why + ")"));
                good = false;
            }
        }
    }
    // The member is assigned only here, so it never holds a partly read table.
    bindings = good ? read : rf::Bindings::defaults();
}

void PlayerSettings::Load() {
    std::vector<std::string> problems;
    readFrom(rf::settings(), problems);
    for (const std::string& p : problems) rf::log::warn("Settings: {}; its default is used", p);
}

// Writes every option, defaults included, and the key and button of each action, so the stored
// table is complete whichever option changed. A failed write is only logged; the values in memory
// stay as they are.
void PlayerSettings::Save() const {
    rf::Settings& store = rf::settings();
    store.setInt(EFFECTS_VOLUME, effectsVolume);
    store.setInt(MUSIC_VOLUME, musicVolume);
    store.setInt(AIM_SENSITIVITY, aimSensitivity);
    store.setString(REDUCED_MOTION, reducedMotion ? kOn : kOff);
    store.setString(FULLSCREEN, fullscreen ? kOn : kOff);
    store.setString(TEXT_SIZE, largeText ? kTextLarge : kTextNormal);
    store.setString(HIGH_CONTRAST, highContrast ? kOn : kOff);
    store.setString(COLOUR_BLIND, colourBlind ? kOn : kOff);
    for (std::size_t i = 0; i < rf::kActionCount; ++i) {
        const auto action = static_cast<rf::Action>(i);
        store.setString(keySetting(action), rf::keyName(bindings.key(action)));
        store.setString(padSetting(action), rf::padButtonName(bindings.button(action)));
    }
    if (!store.save()) rf::log::error("Settings: the settings store could not be written");
}

}  // namespace rowfall
