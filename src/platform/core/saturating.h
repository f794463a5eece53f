#pragma once
// Saturating integer arithmetic for the game's running counts (stars, score, best values, levels,
// balls). Several of them start from files a player can edit, and some grow without end: at the
// ends of int they stop there instead of wrapping round into the other sign.
#include <cstddef>
#include <limits>

namespace rf {

/// a + b, held at the largest or smallest int instead of overflowing.
[[nodiscard]] constexpr int addSaturated(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

/// A container size as an int, held at the largest int.
[[nodiscard]] constexpr int countSaturated(std::size_t n) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return n > kMax ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

}  // namespace rf
