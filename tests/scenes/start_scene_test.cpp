// The game scene "Start" as the program runs it: a seeded game played by a fixed script over
// several rounds, checked through the state dump, and the same board on every run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

// Three volleys, each aimed a little differently, with time for the balls to come back.
constexpr const char* kThreeRounds = R"(wait 30
expect game.currentLevel == 1
expect game.state == 2
drag 270 650 200 500 12
wait 900
drag 270 650 340 480 12
wait 900
drag 270 650 230 460 12
wait 900
dump {DUMP}
quit
)";

class StartSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rowfall_start_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Plays the script in a fresh data folder and returns the dump it wrote.
    nlohmann::json play(const std::string& name, std::uint64_t seed) {
        const fs::path data = dir / (name + "-data");
        const fs::path dump = dir / (name + ".json");
        fs::create_directories(data);
        std::string script = kThreeRounds;
        script.replace(script.find("{DUMP}"), 6, dump.string());
        const fs::path file = dir / (name + ".txt");
        std::ofstream(file) << script;
        const std::string cmd = std::string(ROWFALL_BINARY) + " --headless --scene Start --seed " +
                                std::to_string(seed) + " --data-dir '" + data.string() + "' --script '" +
                                file.string() + "' 2>&1";
        std::string output;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (!pipe) return {};
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), int(buf.size()), pipe)) output += buf.data();
        const int raw = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;
        std::ifstream in(dump);
        if (!in) return {};
        return nlohmann::json::parse(in, nullptr, false);
    }

    fs::path dir;
};

TEST_F(StartSceneTest, SeededGameOverSeveralRoundsIsTheSameEveryRun) {
    const nlohmann::json first = play("first", 11);
    const nlohmann::json second = play("second", 11);
    ASSERT_TRUE(first.contains("game")) << first.dump();
    const auto& game = first["game"];
    // Three rounds were played: the level rose with each and the board holds the rows that came in.
    EXPECT_EQ(game["currentLevel"], 4);
    EXPECT_GT(game["cells"].size(), 3u);
    EXPECT_GE(game["score"].get<int>(), 1);
    EXPECT_EQ(game["cells"], second["game"]["cells"]);
    EXPECT_EQ(game["score"], second["game"]["score"]);
    EXPECT_EQ(game["firstBallPosition"], second["game"]["firstBallPosition"]);

    // Another seed deals another board.
    const nlohmann::json other = play("other", 12);
    EXPECT_NE(game["cells"], other["game"]["cells"]);
}

}  // namespace
