/*
 * Keeps a flat JSON object in memory behind a mutex and moves it to and from one file in the data
 * folder. Text coming in passes through one parser that checks size, depth and shape before it may
 * replace the live values. Getters and setters touch memory only; both ways of saving serialize
 * the whole object first. The run's shared store is read on first access, and a flag under the
 * same mutex records that this has happened. The mutex is not recursive, so methods that call one
 * another do so before locking.
 */
#include "platform/store/settings.h"

#include <limits>
#include <optional>

#include "platform/core/run.h"
#include "platform/log/log.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"

namespace rf {

namespace {

// Settings are flat; a deeply nested file is damaged or hostile.
constexpr int kMaxDepth = 16;

// Each run (rf::Run) has its store, read from its own data folder.
Settings& globalStore() { return Run::current().get<Settings>(); }

}  // namespace

Settings::Settings(std::string fileName) : fileName_(std::move(fileName)) {}

namespace {

std::optional<nlohmann::json> parseSettings(std::string_view text, std::string& problem) {
    bool tooDeep = false;
    const auto depthGuard = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // Once this trips, the callback rejects every later event too, so the rest of the text is
        // not built into values.
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    if (text.size() > Settings::kMaxFileBytes) {
        problem = "too big";
        return std::nullopt;
    }
    nlohmann::json parsed = nlohmann::json::parse(text, depthGuard, /*allow_exceptions=*/false);
    // Tested first because the guard's rejections can also leave a discarded result, which would
    // otherwise be reported as bad JSON.
    if (tooDeep) {
        problem = "nested too deeply";
    } else if (parsed.is_discarded()) {
        problem = "not valid JSON";
    } else if (!parsed.is_object()) {
        // The setters index by string key, which throws on an array such as [1], so values_ must
        // always hold an object.
        problem = "not a JSON object";
    } else {
        return parsed;
    }
    return std::nullopt;
}

}  // namespace

bool Settings::loadText(std::string_view text, std::string* problem) {
    std::string why;
    std::optional<nlohmann::json> parsed = parseSettings(text, why);
    if (!parsed) {
        if (problem) *problem = why;
        return false;
    }
    // Parsing is already done, so other threads wait only for the move.
    std::lock_guard lock(mutex_);
    values_ = std::move(*parsed);
    return true;
}

void Settings::load() {
    const bool present = files::exists(fileName_);
    std::optional<std::string> text;
    if (present) text = files::readAllText(fileName_, kMaxFileBytes);

    std::string problem;
    if (present && !text) {
        // Here a null text can only mean a missing file, and the short circuit keeps it from being
        // dereferenced.
        problem = "unreadable or too big";
    } else if (!text || loadText(*text, &problem)) {
        if (!text) clear();
        std::lock_guard lock(mutex_);
        loaded_ = true;
        return;
    }

    log::error("settings file '{}' is damaged ({}); starting with empty settings", fileName_, problem);
    (void)files::setAside(fileName_);
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
    // Set after a failure as well, so the next settings() call keeps these values instead of
    // loading again.
    loaded_ = true;
}

std::optional<std::string> Settings::setAsideFile() const { return files::setAside(fileName_); }

std::optional<nlohmann::json> Settings::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Returns a copy, which stays valid after the lock is released.
    return *it;
}

std::string Settings::fileText() const {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        // Replace bad UTF-8 rather than throw: strings come from players and the network.
        text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    text += '\n';
    return text;
}

// The text is fixed at this call; later changes need another save.
void Settings::saveLater() const { files::writeAllTextLater(fileName_, fileText()); }

bool Settings::save() const {
    if (!files::writeAllText(fileName_, fileText())) {
        log::error("settings not saved");
        return false;
    }
    return true;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

int Settings::getInt(std::string_view key, int fallback) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Must precede the signed test, which also accepts unsigned numbers: 18446744073709551615 read
    // as int64 would turn into -1. Here it exceeds 2147483647 and gives the fallback.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v) : fallback;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v)
                                                                                            : fallback;
    }
    // Reached by non-numbers and by floats, even whole ones such as 3.0.
    return fallback;
}

void Settings::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = std::string(value);
}

void Settings::setInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = value;
}

bool Settings::has(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

void Settings::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// Leaves loaded_ alone, so unlike resetForRoot() it does not cause a reload.
void Settings::clear() {
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
}

void Settings::resetForRoot() {
    Settings& store = globalStore();
    std::lock_guard lock(store.mutex_);
    store.values_ = nlohmann::json::object();
    store.loaded_ = false;
}

Settings& settings() {
    Settings& store = globalStore();
    bool loaded = false;
    {
        std::lock_guard lock(store.mutex_);
        loaded = store.loaded_;
    }
    // Called with the lock released, because load() takes the same mutex.
    if (!loaded) store.load();
    return store;
}

}  // namespace rf
