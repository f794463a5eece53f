#include "platform/core/random.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <sstream>

#include "platform/core/run.h"

namespace rf {

std::string Random::state() const {
    std::ostringstream out;
    out << engine_;
    return out.str();
}

bool Random::restore(std::string_view text) {
    // The standard form is the state words as decimal numbers and spaces; anything else is refused
    // before the stream reads it.
    for (const char c : text)
        if (!(c == ' ' || (c >= '0' && c <= '9'))) return false;
    std::istringstream in{std::string(text)};
    std::mt19937_64 read;
    in >> read;
    if (in.fail()) return false;
    in >> std::ws;
    if (!in.eof()) return false;
    engine_ = read;
    return true;
}

namespace {
constexpr std::uint64_t kUnitSteps = std::uint64_t{1} << 24;  // floats hold every multiple of 2^-24 exactly
}

std::uint64_t Random::upTo(std::uint64_t bound) {
    if (bound == std::numeric_limits<std::uint64_t>::max()) return engine_();
    const std::uint64_t span = bound + 1;
    // Reject the top sliver of draws that would make the low values more likely.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
    std::uint64_t draw = engine_();
    while (draw >= limit) draw = engine_();
    return draw % span;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(std::int64_t{maxExclusive} - std::int64_t{minInclusive});
    return static_cast<int>(std::int64_t{minInclusive} + static_cast<std::int64_t>(upTo(span - 1)));
}

float Random::value() { return static_cast<float>(upTo(kUnitSteps)) / static_cast<float>(kUnitSteps); }

float Random::range(float min, float max) {
    const float t = value();
    if (t >= 1.0f) return max;
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    // Rounding may step just outside the bounds; pull it back in.
    return std::clamp(min + (max - min) * t, lo, hi);
}

std::uint64_t Random::entropySeed() {
    std::random_device device;
    const std::uint64_t high = static_cast<std::uint64_t>(device()) << 32;
    const std::uint64_t low = device();
    const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (high | low) ^ clock;
}

Random& rng() { return Run::current().random(); }

}  // namespace rf
