/*
 * Interpolates percentiles from sorted copies, and resamples two runs with replacement, passing
 * the median differences back through the same percentile code for an interval.
 */
#include "sim/statistics.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace rowfall::sim {

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Fractional index: four values at p = 50 give 1.5, halfway between the second and third.
    const double at = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    // At p = 100 `below` is already the last index; the cap prevents reading past the end.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

Interval bootstrapMedianDifference(const std::vector<double>& a, const std::vector<double>& b, int rounds,
                                   std::uint64_t seed) {
    if (a.empty() || b.empty()) return {};
    std::mt19937_64 random(seed);
    std::vector<double> differences;
    std::vector<double> sa(a.size()), sb(b.size());
    std::uniform_int_distribution<std::size_t> pickA(0, a.size() - 1), pickB(0, b.size() - 1);
    for (int r = 0; r < rounds; ++r) {
        // Both samples share one generator, so reordering these draws changes the interval for a
        // given seed.
        for (double& v : sa) v = a[pickA(random)];
        for (double& v : sb) v = b[pickB(random)];
        differences.push_back(median(sb) - median(sa));
    }
    return {percentile(differences, 2.5), percentile(differences, 97.5)};
}

}  // namespace rowfall::sim
