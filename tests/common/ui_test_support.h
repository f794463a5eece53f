#pragma once
// Shared by the user-interface tests: a headless engine with one canvas on a chosen screen, a
// pointer to drive, and comparisons of points and boxes with a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/platform_test_support.h"
#include "content/palette.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rf::test {

inline ::testing::AssertionResult near(Vec2 a, Vec2 b, float tol = 0.01f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}
inline ::testing::AssertionResult near(const UiBox& a, const UiBox& b, float tol = 0.01f) {
    if (near(a.min, b.min, tol) && near(a.max, b.max, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[(" << a.min.x << ", " << a.min.y << ")-(" << a.max.x << ", " << a.max.y
                                         << ")] vs [(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", "
                                         << b.max.y << ")]";
}

/// A headless engine with one canvas on a chosen screen, and a pointer to drive.
class UiTest : public testing::Test {
  protected:
    explicit UiTest(Vec2 screen = {1080.0f, 1920.0f}) {
        engine.input().setScreenSize(screen);
        canvasObject = &engine.create("Canvas");
        canvas = &canvasObject->add<rf::UiCanvas>();
    }

    rf::SceneObject& ui(const char* name, const UiRect& r, rf::SceneObject* parent = nullptr) {
        return rf::createUiObject(parent ? *parent : *canvasObject, name, r);
    }
    rf::SceneObject& button(const char* name, const UiRect& r, int& clicks, rf::SceneObject* parent = nullptr) {
        rf::SceneObject& o = ui(name, r, parent);
        o.add<rf::UiImage>(rowfall::ui_palette::kGreen, 40.0f);
        o.add<rf::UiButton>([&clicks] { ++clicks; });
        return o;
    }

    void frame(const std::function<void(rf::Input&)>& feed = {}) {
        engine.input().beginFrame();
        if (feed) feed(engine.input());
        engine.runFrame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void press(Vec2 at) {
        frame([&](rf::Input& in) { in.pointerDown(at); });
    }
    void move(Vec2 at) {
        frame([&](rf::Input& in) { in.pointerMove(at); });
    }
    void release(Vec2 at) {
        frame([&](rf::Input& in) { in.pointerUp(at); });
    }
    void click(Vec2 at) {
        press(at);
        release(at);
    }
    /// Screen pixel centre of an object as shown.
    static Vec2 centreOf(const rf::SceneObject& o) { return o.get<UiRect>()->screenRect().centre(); }

    rf::Engine engine;
    rf::SceneObject* canvasObject = nullptr;
    rf::UiCanvas* canvas = nullptr;
};

}  // namespace rf::test
