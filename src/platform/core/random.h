#pragma once
// Seeded random numbers that repeat exactly for a seed on every platform and standard library:
// the engine is std::mt19937_64, whose output the C++ standard fixes, and the mapping to ranges is our own arithmetic.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace rf {

class Random {
  public:
    static constexpr std::uint64_t kDefaultSeed = 0x5EEDF00DULL;

    explicit Random(std::uint64_t seed = kDefaultSeed) : engine_(seed) {}

    void seed(std::uint64_t seed) { engine_.seed(seed); }

    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    [[nodiscard]] int range(int minInclusive, int maxExclusive);
    /// Uniform real in [0, 1], both ends possible: an integer in [0, 2^24] divided by 2^24.
    [[nodiscard]] float value();
    /// Uniform real between min and max, both ends possible (the bounds may come in either order).
    [[nodiscard]] float range(float min, float max);
    /// Uniform integer in [0, bound]; the building block of the others, free of modulo bias.
    [[nodiscard]] std::uint64_t upTo(std::uint64_t bound);
    /// Raw 64 bits from the engine.
    [[nodiscard]] std::uint64_t next() { return engine_(); }

    /// The generator's whole state as text (the standard's own form), to go on from the same point later.
    [[nodiscard]] std::string state() const;
    /// Goes on from a state() text; false (the generator unchanged) if the text is not one.
    bool restore(std::string_view text);

    /// A seed from the operating system, for runs that are not asked to repeat.
    [[nodiscard]] static std::uint64_t entropySeed();

  private:
    std::mt19937_64 engine_;
};

/// The generator of the current run (rf::Run). Starts from Random::kDefaultSeed; the app seeds it at start-up.
[[nodiscard]] Random& rng();

}  // namespace rf
