#pragma once
// Log lines, written to stderr as "[12:00:01.123] [info] text".
// Warnings and errors are always written: a full disk, an unusable data folder or a file set aside
// must reach the player's terminal even in a release build. Information lines are diagnostics:
// off unless the build is a development build (ROWFALL_DEV_BUILD=1) or setEnabled(true) is called
// (--dev). Debug lines trace single calls (a fire refused, a ball touching a wall) and are off
// unless setDebugEnabled(true) is called (--verbose). While off, a call costs one atomic load and
// formats nothing.
#include <fmt/format.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

namespace rf::log {

enum class Level { Info, Warn, Error, Debug };

/// Receives each finished line instead of stderr. Called with the log lock held, so it must not log.
using Capture = std::function<void(Level, std::string_view text)>;

/// Whether this is a development build, whose information lines are on from the start.
[[nodiscard]] bool developmentBuild();

/// Switches the information lines on or off; warnings and errors are not affected.
void setEnabled(bool on);
[[nodiscard]] bool enabled();

/// Switches the debug lines on or off (independently of the information lines).
void setDebugEnabled(bool on);
[[nodiscard]] bool debugEnabled();

/// Sends lines to `capture` instead of stderr (tests, an in-game console); an empty function restores stderr.
void setCapture(Capture capture);

[[nodiscard]] std::string_view levelName(Level level);

/// While one is alive on a thread, a line of the same level and the same format (whatever its
/// values) is written at most kShown times there; when the outermost one ends, each format that
/// was held back gets one line with the count. A loader opens one around reading outside input,
/// so a hostile file of thousands of bad entries costs ten lines per kind of fault, not thousands.
///
///   rf::log::RepeatLimit limit;   // "... cell 10 skipped" then "... 13974 more lines like: ..."
class RepeatLimit {
  public:
    static constexpr int kShown = 10;
    RepeatLimit();
    ~RepeatLimit();
    RepeatLimit(const RepeatLimit&) = delete;
    RepeatLimit& operator=(const RepeatLimit&) = delete;
};

namespace detail {
extern std::atomic<bool> gEnabled;
extern std::atomic<bool> gDebugEnabled;
/// `pattern` is the line's format, which tells repeats of one line apart from other lines.
void write(Level level, std::string_view text, std::string_view pattern = {});
inline std::string_view patternOf(fmt::string_view pattern) { return {pattern.data(), pattern.size()}; }
}  // namespace detail

template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args) {
    if (!detail::gEnabled.load(std::memory_order_relaxed)) return;
    detail::write(Level::Info, fmt::format(format, std::forward<Args>(args)...), detail::patternOf(format));
}

template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args) {
    if (!detail::gDebugEnabled.load(std::memory_order_relaxed)) return;
    detail::write(Level::Debug, fmt::format(format, std::forward<Args>(args)...), detail::patternOf(format));
}

template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
    detail::write(Level::Warn, fmt::format(format, std::forward<Args>(args)...), detail::patternOf(format));
}

template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    detail::write(Level::Error, fmt::format(format, std::forward<Args>(args)...), detail::patternOf(format));
}

}  // namespace rf::log
