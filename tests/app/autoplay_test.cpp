// The bot through the real program: `rowfall --headless --autoplay ...` plays real games to their
// end (or a level cap) and reports them.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/program_runner.h"

namespace rowfall {
namespace {

using test::TestFolder;

/// Runs one autoplay game in `dataDir`; its report, or null when the program failed.
nlohmann::json playGame(const std::filesystem::path& dataDir, const std::string& args) {
    std::filesystem::create_directories(dataDir);
    const std::filesystem::path report = dataDir.parent_path() / (dataDir.filename().string() + ".json");
    // The game's log lines are not what this reads.
    const auto run = test::runShell("{ " + std::string(ROWFALL_BINARY) + " --headless --data-dir '" + dataDir.string() +
                                    "' --report '" + report.string() + "' " + args + " 2>/dev/null; }");
    EXPECT_EQ(run.status, 0) << args << "\n" << run.output;
    std::ifstream in(report);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(Autoplay, EachStrategyRepeatsUnderItsSeedAndFiresOnlyLegalAims) {
    for (const char* strategy : {"random", "greedy", "careful", "human"}) {
        SCOPED_TRACE(strategy);
        TestFolder folder("autoplay_repeat");
        const std::string args = std::string("--autoplay ") + strategy + " --seed 11 --max-level 5 --aims 4";
        nlohmann::json first = playGame(folder / "one", args);
        nlohmann::json second = playGame(folder / "two", args);
        ASSERT_TRUE(first.is_object());
        ASSERT_TRUE(second.is_object());
        first.erase("wallSeconds");
        second.erase("wallSeconds");
        EXPECT_EQ(first, second);
        EXPECT_EQ(first["strategy"], strategy);
        EXPECT_EQ(first["cause"], "max-level");
        EXPECT_EQ(first["finalLevel"], 5);
        // Every shot the game took, in the direction the game took it.
        ASSERT_EQ(first["aims"].size(), first["shots"].get<std::size_t>());
        ASSERT_GE(first["shots"].get<int>(), 4);
        for (const auto& aim : first["aims"]) {
            EXPECT_GE(aim.get<float>(), kMinAimDegrees - 0.5f);
            EXPECT_LE(aim.get<float>(), kMaxAimDegrees + 0.5f);
        }
        EXPECT_EQ(first["levels"].size(), 5u);  // one sample per level reached, cap included
    }
}

TEST(Autoplay, DifferentSeedsPlayDifferentGames) {
    TestFolder folder("autoplay_seeds");
    const nlohmann::json a = playGame(folder / "a", "--autoplay random --seed 1 --max-level 6");
    const nlohmann::json b = playGame(folder / "b", "--autoplay random --seed 2 --max-level 6");
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_NE(a["aims"], b["aims"]);
}

/// A daily level of one weak brick and one ball: won by the first shot that hits it, which some
/// aims do and some miss.
void writeOneBrickDay(const std::filesystem::path& dataDir, const std::string& day) {
    std::filesystem::create_directories(dataDir);
    const nlohmann::json brick = {{"entity", "Target"}, {"type", "Square"}, {"score", 1}, {"row", 8}, {"column", 1}};
    std::ofstream(dataDir / day) << nlohmann::json{
        {"ballCount", 1},
        {"level", 0},
        {"initialSpawnRowCount", 1},
        {"totalRowCount", 1},
        {"cells", {brick}}}.dump();
}

TEST(Autoplay, AWonDailyLevelIsAWinForTheTrialsAndForTheGame) {
    // A trial that clears the level must count as the best aim, not as a game that ended, and the
    // game's win (its gift window) must end the bot's game as won.
    for (const char* strategy : {"greedy", "careful", "human"}) {
        SCOPED_TRACE(strategy);
        TestFolder folder("autoplay_daily_win");
        writeOneBrickDay(folder / "data", "01012027");
        const nlohmann::json r =
            playGame(folder / "data", std::string("--autoplay ") + strategy + " --aims 12 --seed 1 --daily 01012027");
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["cause"], "won");
        EXPECT_EQ(r["mode"], "daily");
        EXPECT_EQ(r["day"], "01012027");
        EXPECT_EQ(r["shots"], 1);  // the best of 12 aims clears it at once
        std::ifstream history(folder / "data" / "DailyChallengeHistory");
        EXPECT_EQ(nlohmann::json::parse(history, nullptr, false),
                  (nlohmann::json{{"days", {{{"day", "01012027"}, {"status", 3}}}}}));
    }
}

/// A board one round from its end: a strong brick in each of the two lowest rows.
void writeDoomedBoard(const std::filesystem::path& dataDir, int stars) {
    std::filesystem::create_directories(dataDir);
    nlohmann::json cells = nlohmann::json::array();
    for (int column : {0, 3, 7})
        cells.push_back({{"entity", "Target"}, {"type", "Square"}, {"score", 900}, {"row", 0}, {"column", column}});
    for (int column : {1, 5})
        cells.push_back({{"entity", "Target"}, {"type", "Square"}, {"score", 900}, {"row", 1}, {"column", column}});
    std::ofstream(dataDir / "GameSave") << nlohmann::json{
        {"ballCount", 3},
        {"level", 12},
        {"initialSpawnRowCount", 0},
        {"totalRowCount", 0},
        {"cells", cells}}.dump();
    std::ofstream(dataDir / "settings.json") << nlohmann::json{{"STAR_COUNT", stars}}.dump();
}

TEST(Autoplay, ContinuesAndBoostersGoThroughTheirButtons) {
    struct Case {
        const char* name;
        const char* args;
        int stars;
        const char* field;
        int expected;
    };
    const Case cases[] = {
        {"no continue", "--continue none", 100, "continues", 0},
        {"for stars", "--continue stars", 100, "continues", 1},
        {"stars too few", "--continue stars", 10, "continues", 0},
        {"by video", "--continue video --ads-load-ms 100 --ads-fill 1 --ads-video-seconds 1", 0, "continues", 1},
        {"clean last row", "--boosters", 100, "boosters", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder("autoplay_continue");
        writeDoomedBoard(folder / "data", c.stars);
        const nlohmann::json r =
            playGame(folder / "data", std::string("--autoplay random --seed 3 --max-level 16 ") + c.args);
        ASSERT_TRUE(r.is_object());
        if (std::string(c.field) == "boosters") {
            EXPECT_GE(r[c.field].get<int>(), c.expected);
        } else {
            EXPECT_EQ(r[c.field].get<int>(), c.expected);
        }
    }
}

}  // namespace
}  // namespace rowfall
