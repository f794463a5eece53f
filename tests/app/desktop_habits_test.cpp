// The habits of a desktop game, through the real program: a window without vsync is paced to 60
// frames a second; losing the focus or minimising pauses the game and keeps the board; the keyboard
// aims and fires the same shot as a drag.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;
using rowfall::test::ProgramOptions;
using rowfall::test::runProgram;

TEST(DesktopHabits, AWindowWithoutVsyncIsPacedToSixtyFramesASecond) {
    rowfall::test::TestFolder folder("rowfall_pace");
    ProgramOptions options;
    options.dataDir = folder / "data";
    options.scene = "Start";
    // A real window on SDL's dummy video driver: a software renderer, no vsync, no display needed.
    options.environment = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
    options.windowed = true;
    constexpr int kFrames = 90;
    const auto started = std::chrono::steady_clock::now();
    const auto run = runProgram(folder / "s.txt", "wait " + std::to_string(kFrames) + "\nquit\n", options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << run.output;
    // Start-up counts in the time too, so this is an upper bound on the frame rate: a busy machine
    // only makes it lower. Unpaced, these frames take a small fraction of a second.
    EXPECT_LE(kFrames / seconds, 62.0) << kFrames << " frames in " << seconds << " s";
}

TEST(DesktopHabits, LosingTheFocusOrMinimisingPausesTheGameAndKeepsTheBoard) {
    for (const char* event : {"focus-lost", "minimise"}) {
        SCOPED_TRACE(event);
        rowfall::test::TestFolder folder("rowfall_focus");
        ProgramOptions options;
        options.dataDir = folder / "data";
        options.scene = "Start";
        const std::string script = std::string("wait 30\n") +
                                   "drag 270 650 230 400 10\n"  // a volley in flight
                                   "wait 20\n"
                                   "expect game.state == 2\n"
                                   "window " +
                                   event +
                                   "\n"
                                   "wait 30\n"
                                   "expect game.state == 0\n"
                                   "expect timeScale == 0\n"
                                   "expect objects.Pause.open == true\n"
                                   "window " +
                                   (std::string(event) == "minimise" ? "restore" : "focus-gained") +
                                   "\nwait 10\n"
                                   "expect objects.Pause.open == true\n"  // the player resumes
                                   "click PauseResume\n"
                                   "wait 30\n"
                                   "expect game.state == 2\n";
        const auto run = runProgram(folder / "s.txt", script, options);
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json save = rowfall::test::readJson(folder / "data" / "GameSave");
        ASSERT_TRUE(save.is_object()) << "the board was not kept";
        EXPECT_EQ(save["level"], 1);
        EXPECT_FALSE(save["cells"].empty());
    }
}

/// The direction of the shot a script fires, read from the game's dump right after it leaves.
nlohmann::json shotOf(const std::string& aim) {
    rowfall::test::TestFolder folder("rowfall_keys");
    ProgramOptions options;
    options.dataDir = folder / "data";
    options.scene = "Start";
    const fs::path before = folder / "before.json";
    const fs::path after = folder / "after.json";
    const auto run =
        runProgram(folder / "s.txt",
                   "wait 30\n" + aim + "dump " + before.string() + "\nwait 1\ndump " + after.string() + "\n", options);
    EXPECT_EQ(run.status, 0) << run.output;
    nlohmann::json out;
    out["aim"] = rowfall::test::readJson(before)["objects"]["Liner"];
    out["game"] = rowfall::test::readJson(after)["game"];
    return out;
}

TEST(DesktopHabits, TheKeyboardAimsAndFiresTheSameShotAsADrag) {
    // Left held turns the aim from straight up; Up fires.
    const nlohmann::json keys = shotOf("hold Left 40\nwait 2\n");
    ASSERT_TRUE(keys["aim"]["isKeyAiming"].get<bool>()) << keys.dump();
    const float angle = keys["aim"]["keyAimAngle"];
    // 30 frames at 40 degrees a second, then 10 at 140: 133 degrees (at one speed it would be 117).
    EXPECT_NEAR(angle, 90.0f + 20.0f + 140.0f / 6.0f, 1.0f) << "held longer than the ramp, it turns faster";
    EXPECT_LT(angle, 174.0f + 1e-3f);
    // The dots show while the keys aim.
    EXPECT_TRUE(keys["aim"].contains("hitFirst"));
    const nlohmann::json keyShot = shotOf("hold Left 40\nwait 2\nkey Up\n");

    // The drag along that very angle, from the same start.
    const double a = angle * 3.14159265358979 / 180.0;
    const double x2 = 270.0 + 200.0 * std::cos(a), y2 = 650.0 - 200.0 * std::sin(a);
    const nlohmann::json dragShot = shotOf("drag 270 650 " + std::to_string(x2) + " " + std::to_string(y2) + " 10\n");
    ASSERT_TRUE(keyShot["game"].contains("shotDirection")) << keyShot["game"].dump();
    EXPECT_NEAR(keyShot["game"]["shotDirection"][0].get<double>(), dragShot["game"]["shotDirection"][0].get<double>(),
                1e-3);
    EXPECT_NEAR(keyShot["game"]["shotDirection"][1].get<double>(), dragShot["game"]["shotDirection"][1].get<double>(),
                1e-3);
    EXPECT_NEAR(keyShot["game"]["shotDirection"][0].get<double>(), std::cos(a), 1e-3);
    EXPECT_EQ(keyShot["game"]["isFireFinished"], dragShot["game"]["isFireFinished"]);
}

TEST(DesktopHabits, CCollectsTheBallsOnlyWhileTheyFly) {
    rowfall::test::TestFolder folder("rowfall_collect");
    ProgramOptions options;
    options.dataDir = folder / "data";
    options.scene = "Start";
    const auto run = runProgram(folder / "s.txt",
                                "wait 30\n"
                                "key C\n"  // nothing in flight: the Collect button is not there
                                "expect game.isCollectBallsClicked == false\n"
                                "drag 270 650 230 400 10\n"
                                "wait 20\n"
                                "key C\n"
                                "expect game.isCollectBallsClicked == true\n"
                                "wait 120\n"
                                "expect game.isCurrentRoundFinished == true\n",
                                options);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
