// UI animations: they play while on and put the object back when switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ui_test_support.h"

namespace {

using rf::Color;
using rf::SceneObject;
using rf::UiRect;
using rf::test::UiTest;

// Runs each animation kind on a fresh image while game time stands still, and compares a snapshot
// of the object before, during and after. Only animations on unscaled time may move it; disabling
// the animation or deactivating its object must bring the snapshot back.
TEST_F(UiTest, AnimationsPlayWhileOnAndPutTheObjectBackWhenOff) {
    struct Case {
        rf::UiAnimationKind kind;
        bool unscaled;
        bool moves;  // at time scale 0
    };
    const Case cases[] = {
        {rf::UiAnimationKind::Pulse, false, false}, {rf::UiAnimationKind::Pulse, true, true},
        {rf::UiAnimationKind::Bob, true, true},     {rf::UiAnimationKind::Spin, true, true},
        {rf::UiAnimationKind::Blink, true, true},   {rf::UiAnimationKind::Spin, false, false},
    };
    engine.time().setScale(0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.unscaled);
        SceneObject& o = ui("Star", UiRect::anchored({0.5f, 0.5f}, {10, 20}, {100, 100}));
        // Scale, rotation, position and alpha start away from their defaults, so an animation that
        // restored defaults instead of the saved values would fail.
        o.setLocalScale({1.5f, 1.5f, 1.0f});
        o.setLocalRotation(10.0f);
        auto& img = o.add<rf::UiImage>(Color{1, 1, 0, 0.8f});
        auto& anim = o.add<rf::UiAnimation>(c.kind, c.kind == rf::UiAnimationKind::Bob ? 30.0f : 0.5f, 1.0f);
        anim.unscaledTime = c.unscaled;
        // One value for each kind: scale for Pulse, rotation for Spin, y for Bob, alpha for Blink.
        const auto state = [&] {
            return std::vector<float>{o.localScale().x, o.localRotation(), o.get<UiRect>()->anchoredPosition.y,
                                      img.color.a};
        };
        const std::vector<float> before = state();
        frames(20);  // a third of the cycle
        EXPECT_EQ(state() != before, c.moves);
        anim.setEnabled(false);
        // The comparison is exact, so the starting values must be put back, not approached.
        EXPECT_EQ(state(), before);
        anim.setEnabled(true);
        frames(7);
        o.setActive(false);
        EXPECT_EQ(state(), before) << "deactivating restores too";
        o.destroy();
        frame();
    }
}

}  // namespace
