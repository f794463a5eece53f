// The game's ball skins as the engine draws them: every one named, round and unlike the others.
#include "content/ball_skins.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "common/render_test_support.h"
#include "platform/render/sprites.h"

namespace {

using rf::SpriteId;
using rf::test::Rgba;
using rf::test::unpack;

// Each registered skin is drawn at 64 pixels and probed at a few points, so a new skin is covered
// as soon as its name joins the list. The ASSERT on the lookup ends the test before an empty
// optional could be dereferenced.
TEST(BallSkinPictures, AreNamedDistinctAndRound) {
    const auto& names = rf::ballSkinNames();
    ASSERT_GE(names.size(), 12u);
    EXPECT_EQ(names.front(), "Default");
    std::set<std::vector<std::uint32_t>> looks;
    for (const std::string_view name : names) {
        const auto id = SpriteId::ballSkin(name);
        ASSERT_TRUE(id.has_value()) << name;
        EXPECT_TRUE(id->isBallSkin());
        EXPECT_EQ(id->name(), name);
        const rf::Image img = rf::generateSprite(*id, 64);
        // Two opposite corners must be nearly transparent and the middle nearly opaque; a skin
        // that filled its whole square would fail at the corners.
        EXPECT_LT(img.alphaUv(0.02f, 0.02f), 0.05f) << name;
        EXPECT_LT(img.alphaUv(0.98f, 0.98f), 0.05f) << name;
        EXPECT_GT(img.alphaUv(0.5f, 0.5f), 0.95f) << name;
        looks.insert(img.rgba);
    }
    // A set keeps one copy of equal pixel buffers, so two identical skins leave it smaller than
    // the name list.
    EXPECT_EQ(looks.size(), names.size()) << "two skins look exactly alike";
    const Rgba centre = unpack(rf::generateSprite(*SpriteId::ballSkin("Default"), 64).atUv(0.5f, 0.5f));
    // The smallest of the three channels is tested, so a strong tint fails even when the other two
    // are bright.
    EXPECT_GT(std::min({centre.r, centre.g, centre.b}), 200) << "the default ball is white";
    // Names are matched exactly.
    EXPECT_FALSE(SpriteId::ballSkin("default").has_value());
    EXPECT_FALSE(SpriteId::ballSkin("").has_value());
}

}  // namespace
