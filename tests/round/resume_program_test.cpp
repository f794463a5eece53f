// Leaving a game and coming back, through the real program: scripts drive `rowfall --headless`
// in one data folder, and the state dumps show the board before leaving and after coming back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

// The first shot of a game, aimed up and to the left, as the start scene test plays it.
constexpr const char* kShot = "drag 270 650 200 500 12\n";

class ResumeProgramTest : public ::testing::Test {
  protected:
    /// Runs `script` ({DIR} stands for the test's folder) in the shared data folder; returns the output.
    std::string run(const std::string& name, std::string script, int seed) {
        for (std::size_t at; (at = script.find("{DIR}")) != std::string::npos;)
            script.replace(at, 5, dir.path().string());
        rowfall::test::ProgramOptions options;
        options.seed = static_cast<std::uint64_t>(seed);
        options.scene = "Start";
        options.dataDir = dir / "data";
        const auto result = rowfall::test::runProgram(dir / (name + ".txt"), script, options);
        EXPECT_EQ(result.status, 0) << name << ":\n" << result.output;
        return result.output;
    }

    [[nodiscard]] nlohmann::json dump(const std::string& name) const {
        return rowfall::test::readJson(dir / (name + ".json"));
    }

    [[nodiscard]] std::string saveText() const { return rowfall::test::readText(dir.path() / "data" / "GameSave"); }

    static int ballCount(const nlohmann::json& game) { return game.value("balls", -1) + game.value("newBalls", -1); }

    rowfall::test::TestFolder dir{"rowfall_resume"};
};

TEST_F(ResumeProgramTest, HomeFromThePauseMenuThenPlayAgainBringsTheBoardBack) {
    run("play",
        std::string("wait 30\n") + kShot +
            "wait 900\n"
            "expect game.currentLevel == 2\n"
            "dump {DIR}/before.json\n"
            "click PauseButton\n"
            "wait 30\n"
            "click PauseQuit\n"
            "wait 30\n"
            "click PlayButton\n"
            "wait 30\n"
            "dump {DIR}/after.json\n"
            "quit\n",
        21);
    const nlohmann::json before = dump("before")["game"];
    const nlohmann::json after = dump("after")["game"];
    ASSERT_TRUE(before.contains("cells")) << before.dump();
    ASSERT_TRUE(after.contains("cells")) << after.dump();
    EXPECT_FALSE(before["cells"].empty());
    EXPECT_EQ(after["cells"], before["cells"]);
    EXPECT_EQ(after["currentLevel"], 2);
    EXPECT_EQ(ballCount(after), ballCount(before));
    EXPECT_EQ(after["stateName"], "RUNNING");
}

TEST_F(ResumeProgramTest, QuitWhileTheBallsFlyThenStartAgainGivesTheSameBoardAndItPlaysOn) {
    run("leave",
        std::string("wait 30\n") + kShot +
            "wait 8\n"
            "expect game.isCurrentRoundFinished == false\n"
            "dump {DIR}/leaving.json\n"
            "quit\n",
        31);
    const std::string text = saveText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one compact line";
    EXPECT_EQ(text.rfind(R"({"ballCount":)", 0), 0u) << text;

    // Another seed: what comes back is the saved board, not a new deal.
    run("back",
        "wait 5\n"
        "dump {DIR}/back.json\n" +
            std::string(kShot) +
            "wait 900\n"
            "dump {DIR}/played.json\n"
            "quit\n",
        32);
    const nlohmann::json leaving = dump("leaving")["game"];
    const nlohmann::json back = dump("back")["game"];
    const nlohmann::json played = dump("played")["game"];
    ASSERT_TRUE(leaving.contains("cells")) << leaving.dump();
    ASSERT_TRUE(back.contains("cells")) << back.dump();
    EXPECT_EQ(back["cells"], leaving["cells"]);
    EXPECT_EQ(back["currentLevel"], leaving["currentLevel"]);
    EXPECT_EQ(ballCount(back), ballCount(leaving));
    EXPECT_EQ(back["isCurrentRoundFinished"], true);
    ASSERT_TRUE(played.contains("currentLevel")) << played.dump();
    EXPECT_EQ(played["currentLevel"], leaving["currentLevel"].get<int>() + 1);
}

}  // namespace
