#pragma once
// The key-value settings store: strings and ints kept in one JSON object, "settings.json" in the data folder.
// Changes stay in memory until save(). A value of the wrong type reads as the caller's default.
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

class Settings {
  public:
    static constexpr std::string_view kFileName = "settings.json";
    /// A settings file is small; anything bigger is treated as damaged.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

    /// An empty store bound to `fileName` in the data folder; nothing is read until load().
    explicit Settings(std::string fileName = std::string(kFileName));
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// Replaces the contents with the file's. A missing file gives an empty store; a damaged one
    /// (not JSON, not an object, too big or too deep) is logged and set aside, and the store starts empty.
    void load();
    /// Replaces the contents with a settings file's text. False, with the reason in `problem`, if the
    /// text is damaged (as load() judges it); the contents are then left as they were.
    [[nodiscard]] bool loadText(std::string_view text, std::string* problem = nullptr);
    /// Moves the file aside under a dated name before it is rewritten, so a value that could not be
    /// read is kept for inspection. The new name, or nullopt if there was no file or it failed.
    std::optional<std::string> setAsideFile() const;
    /// Writes the whole store atomically. False (and a log line) if it could not be written.
    [[nodiscard]] bool save() const;
    /// The same write on the writer thread (background_writes.h): in order, synced, never two at
    /// once; a failure is logged and noted for takeWriteFailure() there. For saves in the middle of
    /// play, which must not wait for the disk.
    void saveLater() const;

    [[nodiscard]] std::string getString(std::string_view key, std::string_view fallback = {}) const;
    [[nodiscard]] int getInt(std::string_view key, int fallback = 0) const;
    void setString(std::string_view key, std::string_view value);
    void setInt(std::string_view key, int value);
    /// The value under the key as it was read, whatever its type; nullopt if the key is absent.
    [[nodiscard]] std::optional<nlohmann::json> value(std::string_view key) const;
    /// True if the key holds a value of any type.
    [[nodiscard]] bool has(std::string_view key) const;
    void remove(std::string_view key);
    void clear();

    /// Empties the current run's store and makes the next rf::settings() call load it again from
    /// the current data folder (after files::setRoot in tests, or a --data-dir at start-up).
    static void resetForRoot();

  private:
    friend Settings& settings();
    [[nodiscard]] std::string fileText() const;

    std::string fileName_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    bool loaded_ = false;  // only a run's store loads lazily
};

/// The current run's store (rf::Run), loaded from its data folder on first use.
[[nodiscard]] Settings& settings();

}  // namespace rf
