#include "platform/core/startup_marks.h"

#include <fmt/format.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace rf::startup {

namespace {

using Clock = std::chrono::steady_clock;

// Made during static initialisation, so before main and before anything the program does.
const Clock::time_point gStart = Clock::now();

struct Marks {
    std::mutex lock;
    std::vector<std::pair<std::string, double>> list;
};

Marks& marks() {
    static Marks m;
    return m;
}

}  // namespace

double msSinceStart() { return std::chrono::duration<double, std::milli>(Clock::now() - gStart).count(); }

void mark(std::string_view what) {
    Marks& m = marks();
    const std::lock_guard lock(m.lock);
    const double at = msSinceStart();  // under the lock, so the list is in the order of its times
    for (const auto& [name, ms] : m.list)
        if (name == what) return;
    // A start passes a dozen marks; a program that marks in a loop must not grow this for ever.
    constexpr std::size_t kMaxMarks = 64;
    if (m.list.size() < kMaxMarks) m.list.emplace_back(std::string(what), at);
}

std::string report() {
    Marks& m = marks();
    const std::lock_guard lock(m.lock);
    std::string out;
    for (const auto& [name, ms] : m.list) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{} {:.1f}", name, ms);
    }
    return out;
}

}  // namespace rf::startup
