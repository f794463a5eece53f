/*
 * Sends each log line to the installed capture or, without one, to stderr through spdlog.
 * detail::write() first asks the calling thread's repeat count whether the line may pass, then
 * writeLine() picks the destination. The capture is shared by all threads behind one mutex, while
 * repeat limits belong to the thread that opened them.
 */
#include "platform/log/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The build defines it on this library alone; the game asks developmentBuild().
#ifndef ROWFALL_DEV_BUILD
#error "ROWFALL_DEV_BUILD is defined by CMakeLists.txt"
#endif

namespace rf::log {

namespace detail {
// Logging starts on in development builds and off in others; debug lines start off in both.
std::atomic<bool> gEnabled{ROWFALL_DEV_BUILD != 0};
std::atomic<bool> gDebugEnabled{false};
}  // namespace detail

bool developmentBuild() { return ROWFALL_DEV_BUILD != 0; }

namespace {

// A function-local static is built on first use, so logging works even during the start-up of
// other static objects.
std::mutex& captureMutex() {
    static std::mutex m;
    return m;
}

Capture& captureSlot() {
    static Capture c;
    return c;
}

spdlog::logger& stderrLogger() {
    // Not registered with spdlog's global registry, so nothing else can replace or drop it.
    static const std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>("rowfall", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        l->set_pattern("[%H:%M:%S.%e] [%l] %v");
        // spdlog's own default level would drop debug lines.
        l->set_level(spdlog::level::trace);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum toSpdlog(Level level) {
    switch (level) {
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Debug:
            return spdlog::level::debug;
    }
    return spdlog::level::err;
}

// The repeat limit of this thread: how deep the open limits are, and the count of each line kind.
struct Repeats {
    Level level;
    std::string pattern;
    int count = 0;
};
// Per thread, so counting needs no lock and one thread's limit never silences another.
thread_local int tLimitDepth = 0;
thread_local std::vector<Repeats> tRepeats;

void writeLine(Level level, std::string_view text) {
    {
        // The lock is held while the capture runs, so setCapture() cannot replace it mid-call. The
        // capture must therefore not log or call setCapture() itself: the mutex is not recursive.
        std::lock_guard lock(captureMutex());
        if (captureSlot()) {
            captureSlot()(level, text);
            return;
        }
    }
    // The text goes in as an argument, so braces inside it are not read as format fields.
    stderrLogger().log(toSpdlog(level), "{}", text);
}

/// False when the line is one too many of its kind under an open limit.
bool countRepeat(Level level, std::string_view pattern) {
    // Lines without a pattern have nothing to be grouped by and always pass.
    if (tLimitDepth == 0 || pattern.empty()) return true;
    for (Repeats& r : tRepeats) {
        if (r.level != level || r.pattern != pattern) continue;
        // Counting goes on past the limit, because the destructor reports the excess.
        return ++r.count <= RepeatLimit::kShown;
    }
    tRepeats.push_back({level, std::string(pattern), 1});
    return true;
}

}  // namespace

RepeatLimit::RepeatLimit() { ++tLimitDepth; }

// Only the outermost limit reports; nested ones share its counts. With kShown + 5 lines of one
// kind, the summary says 5 more were not written. It uses writeLine() directly, so the summary is
// not counted itself.
RepeatLimit::~RepeatLimit() {
    if (--tLimitDepth > 0) return;
    std::vector<Repeats> seen = std::move(tRepeats);
    tRepeats.clear();
    for (const Repeats& r : seen) {
        if (r.count <= kShown) continue;
        writeLine(r.level, fmt::format("{} more lines like this were not written: {}", r.count - kShown, r.pattern));
    }
}

// Relaxed order is enough, since the flag guards no other data.
void setEnabled(bool on) { detail::gEnabled.store(on, std::memory_order_relaxed); }

bool enabled() { return detail::gEnabled.load(std::memory_order_relaxed); }

void setDebugEnabled(bool on) { detail::gDebugEnabled.store(on, std::memory_order_relaxed); }

bool debugEnabled() { return detail::gDebugEnabled.load(std::memory_order_relaxed); }

void setCapture(Capture capture) {
    std::lock_guard lock(captureMutex());
    captureSlot() = std::move(capture);
}

std::string_view levelName(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warn:
            return "warning";
        case Level::Error:
            return "error";
        case Level::Debug:
            return "debug";
    }
    return "error";
}

void detail::write(Level level, std::string_view text, std::string_view pattern) {
    if (!countRepeat(level, pattern)) return;
    writeLine(level, text);
}

}  // namespace rf::log
