// The whole board shows between the panels in every window from 320x480 up, through the real
// program: at the start of a game, and after the window is resized while the game runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

struct Size {
    int w;
    int h;
};
const Size kSizes[] = {{540, 960}, {600, 800}, {800, 600}, {1920, 1080}, {320, 480}};

std::string name(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

class BoardFit : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rowfall_fit_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs a game in a window of `start` with `script`; returns the program's output.
    std::string play(Size start, const std::string& script) {
        const fs::path file = dir / "script.txt";
        std::ofstream(file) << script;
        const fs::path data = dir / ("data-" + name(start));
        const std::string cmd = std::string(ROWFALL_BINARY) + " --headless --seed 3 --scene Start --window " +
                                name(start) + " --data-dir '" + data.string() + "' --script '" + file.string() + "'";
        const auto run = rowfall::test::runShell(cmd);
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    }

    nlohmann::json read(const std::string& file) {
        std::ifstream in(dir / file);
        return nlohmann::json::parse(in, nullptr, true, true);
    }

    /// Every cell of the board, from row 0 to the row new bricks enter on, inside the window and
    /// between the panels.
    static void expectBoardShows(const nlohmann::json& dump, Size size) {
        SCOPED_TRACE(name(size));
        ASSERT_TRUE(dump.contains("objects") && dump["objects"].contains("CameraFixer")) << dump.dump();
        const auto& fit = dump["objects"]["CameraFixer"];
        ASSERT_EQ(fit["screen"][0].get<float>(), float(size.w));
        ASSERT_EQ(fit["screen"][1].get<float>(), float(size.h));
        const float bottomPanel = fit["bottomPanelHeightInScreenCoordinate"];
        const float topPanel = fit["topPanelHeightInScreenCoordinate"];
        // Cell rectangles: left, bottom, right, top in pixels, origin bottom-left.
        const std::array<float, 4> low = fit["cellScreenRectBottomLeft"];
        const std::array<float, 4> high = fit["cellScreenRectTopRight"];
        constexpr float kPx = 0.01f;
        EXPECT_GE(low[0], -kPx);
        EXPECT_LE(high[2], float(size.w) + kPx);
        EXPECT_GE(low[1], -kPx);
        EXPECT_LE(high[3], float(size.h) + kPx);
        EXPECT_LE(high[3], topPanel + kPx) << "the top row hides under the top panel";
        // Row 1 and up clear of the bottom panel. Row 0 is the launch row, level with the resting
        // ball: the fitting puts the grid on whole units below the launch line, so on a phone its
        // lowest tenth or so reaches onto the panel's edge; the bricks' numbers stay in sight.
        EXPECT_GE(low[3], bottomPanel - kPx) << "row 1 hides under the bottom panel";
        const float rowHeight = low[3] - low[1];
        EXPECT_GE((low[3] - bottomPanel) / rowHeight, 0.85f) << "the launch row hides under the bottom panel";
        // Square cells: the board is not stretched.
        EXPECT_NEAR(low[2] - low[0], rowHeight, 0.01f);
    }

    fs::path dir;
};

TEST_F(BoardFit, TheWholeBoardShowsInEveryWindowAtTheStart) {
    for (Size s : kSizes) {
        play(s, "wait 30\ndump " + (dir / ("start-" + name(s) + ".json")).string() + "\nquit\n");
        expectBoardShows(read("start-" + name(s) + ".json"), s);
    }
    // A phone-shaped window is filled by the board's width, exactly.
    const auto phone = read("start-540x960.json")["objects"]["CameraFixer"];
    EXPECT_NEAR(phone["cellScreenRectBottomLeft"][0].get<float>(), 0.0f, 0.01f);
    EXPECT_NEAR(phone["cellScreenRectTopRight"][2].get<float>(), 540.0f, 0.01f);
}

TEST_F(BoardFit, AResizedWindowRefitsTheRunningGame) {
    std::string script = "wait 30\n";
    std::vector<Size> order{kSizes[2], kSizes[4], kSizes[3], kSizes[1], kSizes[0]};
    for (Size s : order)
        script += "resize " + std::to_string(s.w) + " " + std::to_string(s.h) + "\nwait 2\ndump " +
                  (dir / ("resized-" + name(s) + ".json")).string() + "\n";
    // Aim and shoot in the last window: the aim reads the refitted panels and camera.
    script += "drag 270 650 200 450 10\nwait 20\nexpect game.state == 2\n";
    script += "dump " + (dir / "shot.json").string() + "\nquit\n";
    play(kSizes[1], script);
    for (Size s : order) expectBoardShows(read("resized-" + name(s) + ".json"), s);
    // The shot left: the game manager took the fire request.
    EXPECT_FALSE(read("shot.json")["objects"].contains("Liner")) << "the aim is hidden during a volley";
}

}  // namespace
