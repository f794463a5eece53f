// My::ColorTheme: the brick colours drawn from the palette, the bag that gives each colour once per
// round, the double-up partners, and shade code parsing.
#include "content/color_theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/core/random.h"

using namespace rowfall;

namespace {

using My::ColorTheme;

// Index, group, shade 400 and the partner index, as the brick colours are laid out.
struct BrickColour {
    // Position in both the brick list and the theme's group list; the two agree because the grey
    // groups come after all the brick groups.
    int index;
    const char* group;
    int r, g, b;
    // Always (index + 5) % 17: red 0 gives 5, and yellow 12 gives 17, which wraps to 0.
    int partner;
};
const BrickColour kBricks[] = {
    {0, "red", 239, 83, 80, 5},           {1, "pink", 236, 64, 122, 6},           {2, "purple", 171, 71, 188, 7},
    {3, "deep purple", 126, 87, 194, 8},  {4, "indigo", 92, 107, 192, 9},         {5, "blue", 66, 165, 245, 10},
    {6, "light blue", 41, 182, 246, 11},  {7, "cyan", 38, 198, 218, 12},          {8, "teal", 38, 166, 154, 13},
    {9, "green", 102, 187, 106, 14},      {10, "light green", 156, 204, 101, 15}, {11, "lime", 212, 225, 87, 16},
    {12, "yellow", 255, 238, 88, 0},      {13, "amber", 255, 202, 40, 1},         {14, "orange", 255, 167, 38, 2},
    {15, "deep orange", 255, 112, 67, 3}, {16, "brown", 141, 110, 99, 4},
};

// Makes a colour into text that a std::set can order and compare, such as "239,83,80" for red.
// Alpha is left out, so colours differing only in alpha share a key.
std::string key(rf::Color c) {
    return std::to_string(rf::Color::toByte(c.r)) + "," + std::to_string(rf::Color::toByte(c.g)) + "," +
           std::to_string(rf::Color::toByte(c.b));
}

TEST(ColorThemeTest, BrickColoursAreShadeFourHundredOfEveryGroupButTheGreys) {
    const ColorTheme theme;
    const auto& bricks = theme.GetMaterialColorGroup();
    // An ASSERT rather than an EXPECT, because the loop below indexes the list up to 16.
    ASSERT_EQ(bricks.size(), 17u);
    for (const BrickColour& b : kBricks) {
        SCOPED_TRACE(b.group);
        EXPECT_EQ(bricks[b.index], rf::Color::bytes(b.r, b.g, b.b));
        EXPECT_EQ(theme.colors[static_cast<std::size_t>(b.index)].first, b.group);
    }
    // The other half of the rule: no shade of the two grey groups, not just their 400, may turn up
    // among the bricks.
    for (const char* grey : {"grey", "blue grey"}) {
        const auto group = std::find_if(theme.colors.begin(), theme.colors.end(),
                                        [&](const ColorTheme::Group& g) { return g.first == grey; });
        ASSERT_NE(group, theme.colors.end());
        for (const std::string& code : group->second)
            EXPECT_EQ(std::count(bricks.begin(), bricks.end(), ColorTheme::getColor(code)), 0) << code;
    }
    EXPECT_EQ(theme.differentColorGroup, bricks);  // the bag starts full, in group order
    EXPECT_EQ(theme.DifferentColorLength, 17);
}

TEST(ColorThemeTest, PaletteHasNineteenGroupsOfWellFormedCodes) {
    const ColorTheme theme;
    ASSERT_EQ(theme.colors.size(), 19u);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < theme.colors.size(); ++i) {
        const auto& [name, shades] = theme.colors[i];
        SCOPED_TRACE(name);
        // Index 16 is brown, followed by grey and blue grey; these have 10 shades and the sixteen
        // before them 14.
        EXPECT_EQ(shades.size(), i < 16 ? 14u : 10u);  // the last three have no accents
        for (const std::string& code : shades) {
            // One '#' and six hex digits. It must hold before code[0] and begin() + 1 are used,
            // hence the ASSERT.
            ASSERT_EQ(code.size(), 7u);
            EXPECT_EQ(code[0], '#');
            // Palette codes are held to lower case, although the parser takes either. That keeps
            // the duplicate count below honest, since the set compares text. The cast is needed
            // because isdigit is undefined for negative char values.
            EXPECT_TRUE(std::all_of(code.begin() + 1, code.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
            })) << code;
            seen.insert(code);
        }
    }
    EXPECT_EQ(theme.colors.back().first, "blue grey");
    // 224 + 30 = 254 different codes; one repeated anywhere in the palette makes the set smaller.
    EXPECT_EQ(seen.size(), 16u * 14u + 3u * 10u);  // no code written twice by mistake
}

TEST(ColorThemeTest, GetColorParsesShadeCodes) {
    struct Case {
        const char* code;
        rf::Color expected;
    };
    // Each pair of hex digits is one channel over 255, so "ef" is 239 / 255. Both letter cases
    // must give the same colour, and alpha is always 1.
    const Case cases[] = {
        {"#ef5350", rf::Color(239 / 255.0f, 83 / 255.0f, 80 / 255.0f, 1.0f)},
        {"#EF5350", rf::Color(239 / 255.0f, 83 / 255.0f, 80 / 255.0f, 1.0f)},
        {"#000000", rf::Color(0.0f, 0.0f, 0.0f, 1.0f)},
        {"#ffffff", rf::Color(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorTheme::getColor(c.code), c.expected) << c.code;
}

TEST(ColorThemeTest, ABadShadeCodeIsLoggedAndGivesBlack) {
    rf::test::LogCapture capture;
    // In turn: nothing at all, no '#', too few digits, too many, letters that are not hex, and a
    // space among the digits.
    for (const char* bad : {"", "ef5350", "#ef53", "#ef53500", "#gg0000", "#ef 350"}) {
        // Cleared for each code, or the error logged for one would satisfy the check for the next.
        capture.clear();
        EXPECT_EQ(ColorTheme::getColor(bad), rf::Color(0.0f, 0.0f, 0.0f, 1.0f)) << bad;
        EXPECT_TRUE(capture.any(rf::log::Level::Error)) << bad;
    }
}

TEST(ColorThemeTest, TheBagGivesEveryColourOncePerSeventeenDraws) {
    for (std::uint64_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        rf::rng().seed(seed);
        ColorTheme theme;
        // Rounds after the first draw from a refilled bag, whose order the earlier draws have
        // already shuffled; it must still hold all 17 colours.
        for (int round = 0; round < 3; ++round) {
            std::set<std::string> drawn;
            // Seventeen draws give seventeen keys only if no colour repeats.
            for (int i = 0; i < 17; ++i) drawn.insert(key(theme.GetRandomDifferentColor()));
            EXPECT_EQ(drawn.size(), 17u);
            EXPECT_EQ(theme.DifferentColorLength, 17);  // refilled after the last one
        }
    }
}

TEST(ColorThemeTest, TheLastColourInTheBagIsDrawnAndTheBagRefills) {
    ColorTheme theme;
    // Only the first DifferentColorLength entries can be drawn, so a length of 1 leaves slot 0 as
    // the sole choice whatever the generator's state.
    theme.DifferentColorLength = 1;
    const rf::Color only = theme.differentColorGroup[0];
    EXPECT_EQ(theme.GetRandomDifferentColor(), only);
    EXPECT_EQ(theme.DifferentColorLength, 17);
}

TEST(ColorThemeTest, ABagDrawMovesTheColourBehindTheRest) {
    rf::rng().seed(3);
    ColorTheme theme;
    const rf::Color drawn = theme.GetRandomDifferentColor();
    EXPECT_EQ(theme.DifferentColorLength, 16);
    // The drawn colour goes to slot 16, just past the 16 still drawable. Nothing is erased from
    // the vector, so a refill only has to restore the length.
    EXPECT_EQ(theme.differentColorGroup[16], drawn);
    for (int i = 0; i < 16; ++i) EXPECT_NE(theme.differentColorGroup[static_cast<std::size_t>(i)], drawn);
    EXPECT_EQ(theme.GetMaterialColorGroup()[0], rf::Color::bytes(239, 83, 80));  // the fixed list stays put
}

TEST(ColorThemeTest, DoubleUpPartnerIsFiveGroupsFurtherOn) {
    const ColorTheme theme;
    const auto& bricks = theme.GetMaterialColorGroup();
    for (const BrickColour& b : kBricks)
        EXPECT_EQ(theme.GetDoupleUpColor(bricks[b.index]), bricks[b.partner]) << b.group;
    // Blue, index 5, is the answer for a colour that is not in the brick list, as white is here.
    const rf::Color blue = rf::Color::bytes(66, 165, 245);
    EXPECT_EQ(theme.GetDoupleUpColor(rf::Color(1.0f, 1.0f, 1.0f, 1.0f)), blue);
    EXPECT_EQ(theme.GetDoupleUpColor(bricks[0].withAlpha(0.5f)), blue);  // all four parts must match
}

TEST(ColorThemeTest, RandomColourIsAlwaysABrickColour) {
    rf::rng().seed(11);
    const ColorTheme theme;
    std::set<std::string> drawn;
    // Unlike the bag, these draws may repeat, so far more than 17 are made to see every colour;
    // the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 500; ++i) {
        const rf::Color c = theme.GetRandomColor();
        // Exactly 1 also shows that the drawn colour is not listed twice.
        EXPECT_EQ(std::count(theme.GetMaterialColorGroup().begin(), theme.GetMaterialColorGroup().end(), c), 1);
        drawn.insert(key(c));
    }
    EXPECT_EQ(drawn.size(), 17u);
}

// Contrast as the accessibility guidelines define it, worked out here from the 8-bit codes.
double relativeLuminance(int r, int g, int b) {
    // Undoes the sRGB encoding of one channel: a straight line for dark values, up to about 10 of
    // 255, and a power curve above.
    const auto linear = [](int c8) {
        const double c = c8 / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0; green counts most.
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
// The lighter luminance goes on top, so the order of the arguments does not matter and the result
// is never below 1. White against black gives 1.05 / 0.05 = 21.
double contrast(rf::Color a, int r, int g, int b) {
    const double la = relativeLuminance(rf::Color::toByte(a.r), rf::Color::toByte(a.g), rf::Color::toByte(a.b));
    const double lb = relativeLuminance(r, g, b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ColorThemeTest, EveryBrickNumberReadsAtFourAndAHalfToOneOrBetter) {
    ColorTheme theme;
    ASSERT_EQ(theme.GetMaterialColorGroup().size(), std::size(kBricks));
    for (const BrickColour& b : kBricks) {
        SCOPED_TRACE(b.group);
        const rf::Color brick = theme.GetMaterialColorGroup()[std::size_t(b.index)];
        const rf::Color digits = ColorTheme::CounterColorOn(brick);
        // White on deep purple, for example, comes to about 5.2. The ratio is worked out by this
        // file's own formula, so a mistake in the theme's one cannot hide a poor choice of digits.
        EXPECT_GE(contrast(digits, b.r, b.g, b.b), 4.5);
        // The theme's own ratio must then agree with it to within 0.01.
        EXPECT_NEAR(ColorTheme::ContrastRatio(digits, brick), contrast(digits, b.r, b.g, b.b), 0.01);
    }
    // White where white is readable (the dark purples and the brown), dark ink on the light ones.
    EXPECT_EQ(ColorTheme::CounterColorOn(ColorTheme::getColor("#7e57c2")), ColorTheme::kCounterLight);
    EXPECT_EQ(ColorTheme::CounterColorOn(ColorTheme::getColor("#ffee58")), ColorTheme::kCounterDark);
    // The two ends of the scale: black against white is the largest ratio, and a colour against
    // itself gives 1.
    EXPECT_NEAR(ColorTheme::ContrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 1e-3f);
    EXPECT_NEAR(ColorTheme::ContrastRatio({0.3f, 0.3f, 0.3f, 1}, {0.3f, 0.3f, 0.3f, 1}), 1.0f, 1e-6f);
}

}  // namespace
