// The headless twin of the window: what a seeded script relies on when no window is open.
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "common/platform_test_support.h"
#include "platform/input/input.h"
#include "platform/render/painter.h"

namespace {

class CountingListener final : public rf::WindowListener {
  public:
    void onWindowQuit() override { ++quits; }
    void onWindowPause(bool) override { ++pauses; }
    int quits = 0;
    int pauses = 0;
};

// Width and height from a PNG's header chunk (big-endian, bytes 16..23).
std::array<std::uint32_t, 2> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (!in) return {0, 0};
    auto word = [&](std::size_t at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 |
               std::uint32_t(head[at + 3]);
    };
    return {word(16), word(20)};
}

TEST(HeadlessWindowTest, RunsOnTheFixedFrameTimeAndReadsNoEvents) {
    rf::WindowConfig config;
    config.headlessFrameSeconds = 0.025f;
    auto window = rf::makeHeadlessWindow(config);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->headless());
    EXPECT_EQ(window->painter(), nullptr);

    rf::Input input;
    input.setScreenSize({300.0f, 500.0f});
    CountingListener listener;
    for (int i = 0; i < 3; ++i) {
        window->pumpEvents(input, listener);
        EXPECT_FLOAT_EQ(window->frameSeconds(), 0.025f);
    }
    EXPECT_EQ(listener.quits + listener.pauses, 0);
    EXPECT_EQ(input.screenSize().x, 300.0f);  // the size the program set stays
    window->present();
}

TEST(HeadlessWindowTest, ScreenshotDrawsOffscreenAtTheAskedSizeAndFollowsItsChanges) {
    rf::test::TempDataFolder folder;
    auto window = rf::makeHeadlessWindow({});
    int draws = 0;
    auto draw = [&](rf::Painter& painter) {
        ++draws;
        painter.clear(rf::Color{1.0f, 0.0f, 0.0f, 1.0f});
    };
    std::string error;
    const std::string first = (folder.root() / "first.png").string();
    ASSERT_TRUE(window->screenshot({120.0f, 80.0f}, draw, first, error)) << error;
    EXPECT_EQ(pngSize(first), (std::array<std::uint32_t, 2>{120, 80}));
    const std::string second = (folder.root() / "second.png").string();
    ASSERT_TRUE(window->screenshot({64.0f, 96.0f}, draw, second, error)) << error;
    EXPECT_EQ(pngSize(second), (std::array<std::uint32_t, 2>{64, 96}));
    EXPECT_EQ(draws, 2);

    // An unusable size is an error, not a crash.
    EXPECT_FALSE(window->screenshot({0.0f, 0.0f}, draw, first, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

TEST(WindowToOutput, AHighDensityWindowDrawsAtItsPixelsAndClicksLandWhereTheyShow) {
    struct Case {
        rf::Vec2 point, window, output, expected;
    };
    const Case cases[] = {
        {{0, 0}, {640, 400}, {1280, 800}, {0, 800}},        // 2x: the top-left corner
        {{320, 100}, {640, 400}, {1280, 800}, {640, 600}},  // 2x: a point, y turned up
        {{640, 400}, {640, 400}, {1280, 800}, {1280, 0}},   // 2x: the bottom-right corner
        {{100, 50}, {1280, 800}, {1280, 800}, {100, 750}},  // 1x: the same pixels
        {{100, 100}, {800, 600}, {1200, 900}, {150, 750}},  // 1.5x
        {{10, 10}, {0, 0}, {100, 100}, {10, 90}},           // a window not yet sized: no scale
    };
    for (const Case& c : cases) {
        const rf::Vec2 got = rf::windowToOutput(c.point, c.window, c.output);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.point.x << "," << c.point.y;
    }
}
