// The row-content pickers: their cumulative tables as 32-bit floats, the draw boundaries, the level
// threshold for triangles, and GetNew() drawing from the process generator.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/feature_selection.h"
#include "content/hazard_selection.h"
#include "platform/core/random.h"

using namespace rowfall;

namespace {

// One expected row: a kind and the running total up to and including it, not its own weight.
struct Cumulative {
    const char* type;
    float value;
};

// A template because both pickers expose the same cumulatives and dict members without the test
// relying on a common base.
template <class Picker>
void expectCumulatives(const Picker& picker, const std::vector<Cumulative>& expected) {
    // Both sizes are asserted first because the loop indexes expected and cumulatives by the
    // position in dict. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(picker.cumulatives.size(), expected.size());
    ASSERT_EQ(picker.dict.size(), expected.size());
    std::size_t i = 0;
    for (const auto& [key, item] : picker.dict) {
        SCOPED_TRACE(key);
        EXPECT_EQ(key, expected[i].type);  // insertion order
        EXPECT_EQ(item.type, key);
        EXPECT_EQ(picker.cumulatives[i].type, expected[i].type);
        EXPECT_EQ(picker.cumulatives[i].weight, expected[i].value);  // exact, as 32-bit floats
        ++i;
    }
}

TEST(FeatureSelectionTest, CumulativeValuesAreTheFloatRunningTotals) {
    // The raw weights sum to 75, so FeatureStar gets 10/75 = 0.1333 and FeatureGuard adds 20/75 to
    // reach 0.4. Rounding at each addition leaves the last total just above 1, so the literals
    // depend on the order of adding.
    const FeatureSelection picker(1);
    expectCumulatives(picker, {{"FeatureStar", 0.13333334f},
                               {"FeatureGuard", 0.40000004f},
                               {"FeatureMirror", 0.66666675f},
                               {"FeatureHorizontal", 0.8000001f},
                               {"FeatureVertical", 0.9333334f},
                               {"FeatureCross", 1.0000001f}});
    const Item* guard = picker.dictNormalized.find("FeatureGuard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->weight, 20.0f / 75.0f);
    EXPECT_EQ(picker.dict.find("FeatureGuard")->weight, 20.0f);  // the raw table is left alone
}

TEST(HazardSelectionTest, TrianglesJoinOnlyAboveLevelTwoHundred) {
    // A lone entry holds the whole range, so its total is 1. Levels 200 and 201 sit on either side
    // of the threshold; above it five equal weights give steps of 0.2.
    expectCumulatives(HazardSelection(1), {{"Square", 1.0f}});
    expectCumulatives(HazardSelection(200), {{"Square", 1.0f}});
    expectCumulatives(
        HazardSelection(201),
        {{"Square", 0.2f}, {"LTriangle", 0.4f}, {"LTTriangle", 0.6f}, {"RTriangle", 0.8f}, {"RTTriangle", 1.0f}});
}

TEST(PickerTest, ADrawPicksTheFirstEntryAtOrAboveIt) {
    const FeatureSelection features(1);
    const HazardSelection squares(200);
    const HazardSelection shapes(201);
    struct Case {
        const char* picker;
        float random;
        const char* expected;  // null: none
    };
    // A draw of 0.5 passes the totals 0.13333334 and 0.40000004 and stops at 0.66666675, which is
    // FeatureMirror. A draw above the last total, such as 1.5, finds no entry and gives null.
    const Case cases[] = {
        {"features", 0.0f, "FeatureStar"},
        {"features", 0.13333334f, "FeatureStar"},  // on a boundary: the earlier entry
        {"features", 0.13333335f, "FeatureGuard"},
        {"features", 0.5f, "FeatureMirror"},
        {"features", 0.9333334f, "FeatureVertical"},
        {"features", 1.0f, "FeatureCross"},
        {"features", 1.0000001f, "FeatureCross"},
        {"features", 1.5f, nullptr},
        {"squares", 0.0f, "Square"},
        {"squares", 1.0f, "Square"},
        {"squares", 1.5f, nullptr},
        {"shapes", 0.0f, "Square"},
        {"shapes", 0.2f, "Square"},
        {"shapes", 0.20000002f, "LTriangle"},
        {"shapes", 0.6f, "LTTriangle"},
        {"shapes", 0.79f, "RTriangle"},
        {"shapes", 1.0f, "RTTriangle"},
        {"shapes", 1.5f, nullptr},
    };
    for (const Case& c : cases) {
        // Held as std::string so that the comparisons below look at the text and not at pointers.
        const std::string picker = c.picker;
        const Item* item = picker == "features"  ? features.GetNew(c.random)
                           : picker == "squares" ? squares.GetNew(c.random)
                                                 : shapes.GetNew(c.random);
        SCOPED_TRACE(picker + " " + std::to_string(c.random));
        if (!c.expected) {
            EXPECT_EQ(item, nullptr);
        } else {
            // Has to stop the test on null, since the next line dereferences the item.
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->type, c.expected);
        }
    }
}

TEST(FeatureSelectionTest, TheLevelIsNotConsulted) {
    const FeatureSelection low(1);
    const FeatureSelection high(500);
    EXPECT_EQ(low.cumulatives, high.cumulatives);
    // Building yet another picker still gives six kinds, so entries do not pile up from one
    // instance to the next.
    const FeatureSelection twice(1);
    EXPECT_EQ(twice.dict.size(), 6u);
}

TEST(FeatureSelectionTest, AddRefusesAKindAlreadyPresent) {
    FeatureSelection picker(1);
    // The second FeatureStar is dropped, not merged or swapped in: the count stays at six and the
    // weight stays 10, not 99.
    picker.Add(Item("FeatureStar", 99.0f));
    EXPECT_EQ(picker.dict.size(), 6u);
    EXPECT_EQ(picker.dict.find("FeatureStar")->weight, 10.0f);
}

TEST(PickerTest, GetNewDrawsFromTheProcessGeneratorAndReturnsTheOwnEntry) {
    const FeatureSelection features(1);
    const HazardSelection shapes(201);
    for (std::uint64_t seed : {1u, 2u, 99u}) {
        // The two values are noted, then the same seed is set again so that GetNew() replays them.
        // This holds only while each GetNew() takes exactly one value and features draws before
        // shapes, as below.
        rf::rng().seed(seed);
        const float first = rf::rng().value();
        const float second = rf::rng().value();
        rf::rng().seed(seed);
        const Item& f = features.GetNew();
        const Item& h = shapes.GetNew();
        // Addresses are compared, so the result must be the picker's own entry and not an equal
        // copy; the reference is therefore good only while the picker lives.
        EXPECT_EQ(&f, features.GetNew(first));
        EXPECT_EQ(&h, shapes.GetNew(second));
    }
}

TEST(PickerTest, SharesFollowTheWeights) {
    // A fixed seed makes the counts the same on each run, so the tolerance below cannot fail by
    // chance now and then.
    rf::rng().seed(2024);
    const FeatureSelection features(1);
    const HazardSelection shapes(300);
    // With this many draws a share of 4/15 has a standard deviation of about 0.0026, so the
    // tolerance of 0.015 is nearly six of them.
    constexpr int kDraws = 30000;
    std::map<std::string, int> featureCounts;
    std::map<std::string, int> shapeCounts;
    for (int i = 0; i < kDraws; ++i) {
        ++featureCounts[features.GetNew().type];
        ++shapeCounts[shapes.GetNew().type];
    }
    // Each share is the raw weight over 75: 10/75 is 2/15, 20/75 is 4/15 and 5/75 is 1/15.
    const std::map<std::string, double> featureShares = {{"FeatureStar", 2.0 / 15},     {"FeatureGuard", 4.0 / 15},
                                                         {"FeatureMirror", 4.0 / 15},   {"FeatureHorizontal", 2.0 / 15},
                                                         {"FeatureVertical", 2.0 / 15}, {"FeatureCross", 1.0 / 15}};
    for (const auto& [type, share] : featureShares)
        EXPECT_NEAR(featureCounts[type] / double(kDraws), share, 0.015) << type;
    // The lookups above have already inserted each expected kind, drawn or not, so a larger size
    // means that some other kind was drawn.
    EXPECT_EQ(featureCounts.size(), featureShares.size());
    for (const char* type : {"Square", "LTriangle", "LTTriangle", "RTriangle", "RTTriangle"})
        EXPECT_NEAR(shapeCounts[type] / double(kDraws), 0.2, 0.015) << type;
}

// The weight is printed in short form, "0.5" and not "0.500000" as std::to_string would give.
TEST(PickerItemTest, TextForm) { EXPECT_EQ(Item("FeatureStar", 0.5f).toString(), "type:FeatureStar, weight:0.5"); }

}  // namespace
