// What the board shows the player, in the game's real "Start" scene: the lowest rows turn into a
// red danger band while a brick stands in them (stronger in the very last row), across the board's
// width in either mode; and the first-shot hint is a pointing hand that shares no picture with the
// +1-ball pick-up.
#include "presentation/danger_band.h"

#include <gtest/gtest.h>

#include <set>

#include "common/start_scene.h"
#include "content/my_resources.h"
#include "platform/render/render.h"

using namespace rowfall;

namespace {

using start_test::StartScene;

void collectSprites(const rf::SceneObject& o, std::set<rf::SpriteId>& out) {
    for (rf::SpriteRenderer* r : o.getAll<rf::SpriteRenderer>()) out.insert(r->sprite);
    for (const rf::SceneObject* child : o.children()) collectSprites(*child, out);
}

std::set<rf::SpriteId> spritesUnder(const rf::SceneObject& root) {
    std::set<rf::SpriteId> out;
    collectSprites(root, out);
    return out;
}

TEST(DangerBand, TheLowestRowsTurnRedWhileABrickStandsThere) {
    struct Case {
        int row;  // of the lowest brick
        int dangerRow;
    };
    const Case cases[] = {{5, -1}, {2, -1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        StartScene s;
        s.build();
        s.frames(1);
        s.clearBoard();
        s.placeBrick(7, 2, 5);
        rf::SceneObject* low = s.placeBrick(c.row, 4, 5);
        s.frames(2);
        DangerBand& band = *s.engine.findFirst<DangerBand>();
        EXPECT_EQ(band.dangerRow(), c.dangerRow);
        const bool on = c.dangerRow >= 0;
        EXPECT_EQ(band.band->object().activeInHierarchy(), on);
        EXPECT_EQ(band.edge->object().activeInHierarchy(), on);
        if (!on) continue;
        // Over the two lowest rows, the board's whole width; the last row's alarm is stronger.
        NormalGM& gm = s.gm();
        EXPECT_FLOAT_EQ(band.band->size.x, static_cast<float>(gm.columnCount()));
        EXPECT_FLOAT_EQ(band.band->size.y, 2.0f);
        EXPECT_FLOAT_EQ(band.band->object().position().y, gm.cellPosition(0, 0).y + 0.5f);
        EXPECT_FLOAT_EQ(band.band->object().position().x, (gm.cellPosition(0, 0).x + gm.cellPosition(0, 7).x) / 2);
        EXPECT_GE(band.band->color.a, (c.dangerRow == 0 ? DangerBand::kAlarmAlpha : DangerBand::kWarnAlpha) * 0.7f);
        // The brick goes: so does the band.
        gm.KillTarget(low);
        s.frames(2);
        EXPECT_EQ(band.dangerRow(), -1);
        EXPECT_FALSE(band.band->object().activeInHierarchy());
    }
}

TEST(FirstShotHint, IsAPointingHandThatSharesNoPictureWithTheBallPickUp) {
    StartScene s;
    s.build();
    s.frames(1);
    rf::SceneObject* hand = s.engine.findByName("Hand");
    ASSERT_NE(hand, nullptr);
    const std::set<rf::SpriteId> hint = spritesUnder(*hand);
    EXPECT_TRUE(hint.count(rf::SpriteShape::Hand));
    rf::SceneObject* pickUp = s.engine.findFirst<MyResources>()->GetTemplate(AG::Features::FeatureBall);
    ASSERT_NE(pickUp, nullptr);
    for (rf::SpriteId id : spritesUnder(*pickUp)) EXPECT_FALSE(hint.count(id)) << "shared picture " << id.value();
}

}  // namespace
