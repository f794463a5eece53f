// Leaving a game and coming back, through the real program: scripts drive `rowfall --headless`
// in one data folder, and the state dumps show the board before leaving and after coming back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first shot of a game, aimed up and to the left, as the start scene test plays it.
constexpr const char* kShot = "drag 270 650 200 500 12\n";

class ResumeProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rowfall_resume_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs `script` ({DIR} stands for the test's folder) in the shared data folder; returns the output.
    std::string run(const std::string& name, std::string script, int seed) {
        for (std::size_t at; (at = script.find("{DIR}")) != std::string::npos;) script.replace(at, 5, dir.string());
        const fs::path file = dir / (name + ".txt");
        std::ofstream(file) << script;
        const std::string cmd = std::string(ROWFALL_BINARY) + " --headless --scene Start --seed " +
                                std::to_string(seed) + " --data-dir '" + (dir / "data").string() + "' --script '" +
                                file.string() + "' 2>&1";
        std::string output;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (!pipe) return {};
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), int(buf.size()), pipe)) output += buf.data();
        const int raw = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << name << ":\n" << output;
        return output;
    }

    [[nodiscard]] nlohmann::json dump(const std::string& name) const {
        std::ifstream in(dir / (name + ".json"));
        if (!in) return {};
        return nlohmann::json::parse(in, nullptr, false);
    }

    [[nodiscard]] std::string saveText() const {
        std::ifstream in(dir / "data" / "GameSave");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static int ballCount(const nlohmann::json& game) { return game.value("balls", -1) + game.value("newBalls", -1); }

    fs::path dir;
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
