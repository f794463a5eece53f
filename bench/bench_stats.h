#pragma once
// The small statistics the benchmarks print: a run's figure is the median of several, so one
// stall of the shared machine does not move it.
#include <algorithm>
#include <vector>

namespace rowfall::bench {

/// The median of `v`; -1 when there is nothing to take it of.
inline double median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace rowfall::bench
