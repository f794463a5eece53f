#pragma once
// The few statistics the simulator prints: percentiles of final levels and a bootstrap interval
// for the difference of two medians.
#include <cstdint>
#include <vector>

namespace rowfall::sim {

/// The p-th percentile (0..100) of `values`, by linear interpolation between order statistics;
/// 0 for an empty list.
[[nodiscard]] double percentile(std::vector<double> values, double p);
[[nodiscard]] inline double median(const std::vector<double>& values) { return percentile(values, 50.0); }

struct Interval {
    double low = 0.0;
    double high = 0.0;
    [[nodiscard]] bool excludesZero() const { return low > 0.0 || high < 0.0; }
};
/// 95% interval of median(b) - median(a), from `rounds` bootstrap resamples of the games of each
/// run (fixed seed, so the same runs always give the same interval).
[[nodiscard]] Interval bootstrapMedianDifference(const std::vector<double>& a, const std::vector<double>& b,
                                                 int rounds = 2000, std::uint64_t seed = 1);

}  // namespace rowfall::sim
