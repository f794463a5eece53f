// The game scene "Start" as the program runs it: a seeded game played by a fixed script over
// several rounds, checked through the state dump, and the same board on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

// Three volleys, each aimed a little differently, with time for the balls to come back.
constexpr const char* kThreeRounds = R"(wait 30
expect game.currentLevel == 1
expect game.state == 2
expect objects.BallCounter.text == x1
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
    /// Plays the script in a fresh data folder and returns the dump it wrote.
    nlohmann::json play(const std::string& name, std::uint64_t seed) {
        const fs::path dump = dir / (name + ".json");
        std::string script = kThreeRounds;
        script.replace(script.find("{DUMP}"), 6, dump.string());
        rowfall::test::ProgramOptions options;
        options.seed = seed;
        options.scene = "Start";
        options.dataDir = dir / (name + "-data");
        const auto run = rowfall::test::runProgram(dir / (name + ".txt"), script, options);
        EXPECT_EQ(run.status, 0) << run.output;
        return rowfall::test::readJson(dump);
    }

    rowfall::test::TestFolder dir{"rowfall_start"};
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
    // The counter's label stands on a child; the counter keeps the text field tools read.
    const auto& objects = first["objects"];
    ASSERT_TRUE(objects.contains("BallCounter") && objects["BallCounter"].contains("text")) << objects.dump();
    EXPECT_EQ(objects["BallCounter"]["text"], objects["BallCounterLabel"]["text"]);
    EXPECT_EQ(objects["BallCounter"]["text"], "x" + std::to_string(game["balls"].get<int>()));

    // Another seed deals another board.
    const nlohmann::json other = play("other", 12);
    EXPECT_NE(game["cells"], other["game"]["cells"]);
}

}  // namespace
