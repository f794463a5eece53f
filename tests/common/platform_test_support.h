#pragma once
// Shared by the engine-layer tests: a throwaway data folder, a scoped environment variable, and log capture.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/write_faults.h"
#include "platform/log/log.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"

namespace rf::test {

/// True if text has the same length as shape and matches it, '#' standing for any decimal digit.
/// (Used instead of std::regex, which trips a false warning in g++ 12 sanitizer builds.)
inline bool fitsShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '#' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

/// A fresh folder under the system temp folder, made the data root for the test's lifetime.
class TempDataFolder {
  public:
    TempDataFolder() {
        static std::atomic<int> counter{0};
        base_ = std::filesystem::temp_directory_path() /
                ("rowfall-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        std::filesystem::remove_all(base_);
        root_ = base_ / "data";
        std::filesystem::create_directories(root_);
        rf::files::setRoot(root_);
        rf::Settings::resetForRoot();
    }
    ~TempDataFolder() {
        rf::files::finishWrites();
        rf::test::setBeforeRename({});
        rf::Settings::resetForRoot();
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    /// The data root.
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    /// The folder holding the root: anything appearing here escaped it.
    [[nodiscard]] const std::filesystem::path& outside() const { return base_; }

    /// Names of the entries directly in `folder` (relative to the root), sorted.
    [[nodiscard]] std::vector<std::string> list(const std::string& folder = {}) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root_ / folder, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path base_;
    std::filesystem::path root_;
};

/// Sets (or, with nullopt, unsets) an environment variable and restores the old value afterwards.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

/// Turns logging on (debug lines too) and collects the lines instead of printing them; restores both afterwards.
class LogCapture {
  public:
    struct Line {
        rf::log::Level level;
        std::string text;
    };

    LogCapture() : wasEnabled_(rf::log::enabled()), wasDebugEnabled_(rf::log::debugEnabled()) {
        rf::log::setEnabled(true);
        rf::log::setDebugEnabled(true);
        rf::log::setCapture([this](rf::log::Level level, std::string_view text) {
            lines_.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() {
        rf::log::setCapture({});
        rf::log::setEnabled(wasEnabled_);
        rf::log::setDebugEnabled(wasDebugEnabled_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<Line>& lines() const { return lines_; }
    [[nodiscard]] bool any(rf::log::Level level) const {
        for (const Line& l : lines_) {
            if (l.level == level) return true;
        }
        return false;
    }
    void clear() { lines_.clear(); }

  private:
    bool wasEnabled_;
    bool wasDebugEnabled_;
    std::vector<Line> lines_;
};

/// Whether a captured line contains `part`; how many do.
inline int countLogged(const LogCapture& log, std::string_view part) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const LogCapture::Line& l) {
        return l.text.find(part) != std::string::npos;
    }));
}
inline bool logged(const LogCapture& log, std::string_view part) { return countLogged(log, part) > 0; }

/// One frame at 60 frames a second, the frame time most engine tests step by.
inline constexpr float kFrame = 1.0f / 60.0f;

/// A file's bytes as they are on disk, and a file written with exactly these bytes (folders made).
inline std::string readRaw(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void writeRaw(const std::filesystem::path& p, const std::string& text) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

}  // namespace rf::test
