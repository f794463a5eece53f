// Saturating arithmetic: sums stop at the ends of int instead of wrapping into the other sign.
#include "platform/core/saturating.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>

namespace {

// Covers sums inside the range, sums past either end and mixed signs. INT_MAX + INT_MIN is exactly
// -1, so clamping must follow from the sum and not from an operand being extreme.
TEST(SaturatingTest, AddStopsAtTheEndsOfInt) {
    struct Case {
        int a, b, sum;
    };
    const Case cases[] = {
        {2, 3, 5},
        {-7, 4, -3},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX - 1, 1, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, -1, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, INT_MIN, -1},
        {INT_MAX, -30, INT_MAX - 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        EXPECT_EQ(rf::addSaturated(c.a, c.b), c.sum);
    }
    // Compiles only while addSaturated can be evaluated in a constant expression.
    static_assert(rf::addSaturated(INT_MAX, 5) == INT_MAX);
}

TEST(SaturatingTest, CountsBeyondIntStopAtTheLargestInt) {
    EXPECT_EQ(rf::countSaturated(0), 0);
    EXPECT_EQ(rf::countSaturated(5000), 5000);
    EXPECT_EQ(rf::countSaturated(static_cast<std::size_t>(INT_MAX)), INT_MAX);
    // The cast comes before the + 1 so the addition is done in size_t; in int it would overflow.
    EXPECT_EQ(rf::countSaturated(static_cast<std::size_t>(INT_MAX) + 1), INT_MAX);
}

}  // namespace
