// AcceleratorMove: the speed-up button slides 5 units a frame between x = 100 (hidden) and -75
// (shown), counted in frames whatever their length, and rests at either end.
#include "presentation/accelerator_move.h"

#include <gtest/gtest.h>

#include "foundation/engine_extensions.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

using namespace rowfall;

namespace {

// Runs the speed-up button's slide in a real engine and counts the frames it takes. The fixture
// gives the button a rect at an arbitrary place before adding the component, so the tests can see
// the component impose its own position. Show() and Hide(), or slideIn directly, choose the
// direction, and each frame then moves the rect and its target together.
class AcceleratorMoveTest : public ::testing::Test {
  protected:
    AcceleratorMoveTest() {
        rf::SceneObject& button = engine.create("Accelerator");
        rect = &button.add<rf::UiRect>();
        rect->anchoredPosition = {12.0f, -40.0f};  // wherever the scene put it
        move = &EngineExtensions::GetOrAddComponent<AcceleratorMove>(button);
    }
    /// Frames of `seconds` each until x stops changing; returns how many moved it.
    int framesToRest(float seconds) {
        // Exact comparison works because x moves by whole fives, which a float holds exactly. The
        // frame that changes nothing ends the loop and is not counted; the limit of 100 stops a
        // slide that never rests.
        int moved = 0;
        for (int i = 0; i < 100; ++i) {
            const float before = rect->anchoredPosition.x;
            engine.runFrame(seconds);
            if (rect->anchoredPosition.x == before) break;
            ++moved;
            EXPECT_EQ(rect->anchoredPosition.y, AcceleratorMove::kY);
            EXPECT_EQ(move->target.x, rect->anchoredPosition.x);
        }
        return moved;
    }

    rf::Engine engine;
    rf::UiRect* rect = nullptr;
    AcceleratorMove* move = nullptr;
};

TEST_F(AcceleratorMoveTest, StartsHiddenAndTakesThirtyFiveFramesEachWayAtAnyFrameRate) {
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(rect->anchoredPosition, (rf::Vec2{100.0f, 300.0f})) << "hidden at the start";
    EXPECT_FALSE(move->slideIn);
    EXPECT_EQ(move->target, (rf::Vec2{100.0f, 300.0f}));

    // The way is 175 units, so 5 a frame takes 35 frames. The three frame lengths differ
    // sixteenfold, and a step scaled by time would give different counts.
    for (const float frame : {1.0f / 60.0f, 1.0f / 15.0f, 1.0f / 240.0f}) {
        SCOPED_TRACE(frame);
        move->Show();
        EXPECT_EQ(framesToRest(frame), 35);
        EXPECT_EQ(rect->anchoredPosition.x, -75.0f);
        move->Hide();
        EXPECT_EQ(framesToRest(frame), 35);
        EXPECT_EQ(rect->anchoredPosition.x, 100.0f);
    }
}

TEST_F(AcceleratorMoveTest, TurnsBackMidwayFromWhereverItIs) {
    engine.runFrame(1.0f / 60.0f);
    move->slideIn = true;
    for (int i = 0; i < 10; ++i) engine.runFrame(1.0f / 60.0f);
    // Ten frames of 5 take x from 100 to 50, so the way back also needs ten.
    EXPECT_EQ(rect->anchoredPosition.x, 50.0f);
    move->slideIn = false;
    EXPECT_EQ(framesToRest(1.0f / 60.0f), 10);
    EXPECT_EQ(rect->anchoredPosition.x, 100.0f);
}

TEST(AcceleratorMove, WithoutARectOnlyTheSwitchChanges) {
    rf::Engine engine;
    rf::SceneObject& button = engine.create("Accelerator");
    // With no rect on the object, rectT stays empty, and the frames before and after Show() must
    // run without one.
    AcceleratorMove& move = button.add<AcceleratorMove>();
    engine.runFrame(1.0f / 60.0f);
    move.Show();
    engine.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(move.slideIn);
    EXPECT_FALSE(move.rectT);
}

}  // namespace
