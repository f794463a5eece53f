// The input's quick "anything pressed" check, which key handlers use to skip most frames: it is
// true whenever any of the press questions could be, and false on frames with only the pointer,
// keys and buttons held from before, a stick held still, or the triggers.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

bool anyQuestionTrue(const rf::Input& in) {
    bool any = in.confirmPressed() || in.backPressed() || in.anyNavPressed() ||
               in.firstKeyPressed() != rf::Key::Other || in.firstPadPressed() != rf::PadButton::None;
    for (std::size_t a = 0; a < rf::kActionCount; ++a) any = any || in.actionPressed(static_cast<rf::Action>(a));
    return any;
}

TEST(InputAnyPressed, IsTrueWheneverAPressQuestionIsAndFalseOnQuietFrames) {
    struct Case {
        const char* what;
        std::function<void(rf::Input&)> before;  // the frame before
        std::function<void(rf::Input&)> now;     // this frame
        bool pressed;
    };
    const auto none = [](rf::Input&) {};
    const Case cases[] = {
        {"nothing", none, none, false},
        {"the pointer only", none,
         [](rf::Input& in) {
             in.pointerDown({10, 10});
             in.pointerMove({40, 12});
         },
         false},
        {"Escape", none, [](rf::Input& in) { in.keyDown(rf::Key::Escape); }, true},
        {"an arrow", none, [](rf::Input& in) { in.keyDown(rf::Key::Left); }, true},
        {"a bound key", none, [](rf::Input& in) { in.keyDown(rf::Key::C); }, true},
        {"a key held since the frame before", [](rf::Input& in) { in.keyDown(rf::Key::Left); }, none, false},
        {"the controller's A", none, [](rf::Input& in) { in.padDown(rf::PadButton::A); }, true},
        {"the d-pad", none, [](rf::Input& in) { in.padDown(rf::PadButton::DpadLeft); }, true},
        {"a button held since the frame before", [](rf::Input& in) { in.padDown(rf::PadButton::A); }, none, false},
        {"a flick of the stick", none,
         [](rf::Input& in) {
             in.setStick({-1.0f, 0.0f});
         },
         true},
        {"the stick held still",
         [](rf::Input& in) {
             in.setStick({-1.0f, 0.0f});
         },
         none, false},
        {"the triggers", none, [](rf::Input& in) { in.setTriggers(1.0f, 0.5f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rf::Input in;
        in.beginFrame();
        c.before(in);
        in.beginFrame();
        c.now(in);
        EXPECT_EQ(in.anyPressed(), c.pressed);
        EXPECT_EQ(anyQuestionTrue(in), c.pressed) << "the case itself";
    }
}

}  // namespace
