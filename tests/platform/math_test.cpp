/*
 * Reflects a falling diagonal off an upward normal: only y flips.
 */
#include "platform/core/math.h"

#include <gtest/gtest.h>

TEST(MathTest, ReflectMirrorsAboutNormal) {
    const rf::Vec2 out = rf::reflect({1.0f, -1.0f}, {0.0f, 1.0f});
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
}
