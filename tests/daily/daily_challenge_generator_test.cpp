// The level generator: a year of files with the right names, levels of the right shape, and
// randomness from run to run; the rowfall-levels program writes any year the same way.
#include "daily/daily_challenge_generator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/platform_test_support.h"
#include "foundation/utility.h"
#include "platform/log/log.h"

using namespace rowfall;

namespace {

namespace fs = std::filesystem;

/// Checks one level; returns why it is wrong, or empty.
std::string levelProblem(const GameSave& level) {
    if (level.ballCount != 100 || level.initialSpawnRowCount != 5 || level.totalRowCount != 35) return "wrong numbers";
    // With 35 rows this means five to six cells a row on average: 35 * 5 = 175 and 35 * 6 = 210.
    if (level.cells.size() < 175 || level.cells.size() > 210) return "cell count " + std::to_string(level.cells.size());
    std::set<int> rows;
    std::set<std::pair<int, int>> taken;
    int lastRow = -1;
    for (const CellData& c : level.cells) {
        // The cells of a row must stand together in the list. Rows 6, 6, 7, 6 fail at the fourth
        // cell: it differs from the last row, 7, and 6 was seen before.
        if (c.row != lastRow && rows.count(c.row)) return "a row comes back after another one";
        lastRow = c.row;
        rows.insert(c.row);
        if (!taken.insert({c.row, c.column}).second) return "two cells in one place";
        if (!c.defect(41, 10).empty()) return "defect: " + c.toString();
        // The expected counter grows by one per row, from 100 in row 6 to 134 in row 40. A Target
        // holds this number or its double, so row 40 allows 134 or 268. Other entities are not
        // held to it.
        const int level100 = 100 + (c.row - 6);
        if (c.entity == AG::Entity::Target && c.score != level100 && c.score != 2 * level100) return c.toString();
    }
    // The set is ordered and holds distinct rows, so 35 of them with 6 as the smallest and 40 as
    // the largest leave no gap. The size is tested first, which keeps an empty set from being
    // dereferenced.
    if (rows.size() != 35 || *rows.begin() != 6 || *rows.rbegin() != 40) return "rows are not 6..40";
    return {};
}

TEST(DailyChallengeGenerator, GenerateAllWritesThe366LevelsOf2020IntoDays) {
    rf::test::TempDataFolder folder;
    rf::log::setEnabled(false);  // a line per draw: some 80,000 of them
    DailyChallengeGenerator generator;
    EXPECT_TRUE(generator.GenerateAll());
    rf::log::setEnabled(true);

    const std::vector<std::string> names = folder.list("days");
    ASSERT_EQ(names.size(), 366u);
    EXPECT_TRUE(std::count(names.begin(), names.end(), "29022020"));
    EXPECT_TRUE(std::count(names.begin(), names.end(), "01012020"));
    EXPECT_TRUE(std::count(names.begin(), names.end(), "31122020"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(rf::test::fitsShape(name, "########"));
        const std::optional<GameSave> level = Utility::LoadFile<GameSave>("days/" + name);
        ASSERT_TRUE(level);
        EXPECT_EQ(levelProblem(*level), "");
    }
    // Two days of one run, and two runs, differ.
    const auto first = rf::files::readAllText("days/01012020");
    // The days before this one proved that both files exist, so a difference here is a difference
    // in the levels.
    EXPECT_NE(first, rf::files::readAllText("days/02012020"));
    rf::log::setEnabled(false);
    // Writes over the same file. The old text was read into `first` beforehand, so the two runs
    // can still be compared.
    EXPECT_TRUE(generator.GenerateOneGame("days/01012020"));
    rf::log::setEnabled(true);
    EXPECT_NE(first, rf::files::readAllText("days/01012020"));
}

TEST(DailyChallengeGenerator, ItsDirectTextIsTheFileStoresTextByteForByte) {
    rf::log::setEnabled(false);
    DailyChallengeGenerator generator;
    generator.game.totalRowCount = 35;
    generator.currentLevel = 100;
    // Build is run directly on hand-set numbers, with no file involved. It has to put at least one
    // cell into the game, because the odd level below changes the first one.
    generator.Build();
    rf::log::setEnabled(true);
    GameSave odd = generator.game;
    odd.ballCount = -7;
    odd.cells.front().type = "quote\" back\\ tab\t";  // not a kind name: written the general way
    // Three forms are compared: a built level, one with a negative number and a type that needs
    // escaping, and a default GameSave.
    for (const GameSave& level : {generator.game, odd, GameSave{}}) {
        EXPECT_EQ(DailyChallengeGenerator::LevelText(level), Utility::ToJson(level));
    }
}

TEST(DailyChallengeGenerator, TheToolWritesAnyYearAndRefusesBadArguments) {
    rf::test::TempDataFolder folder;
    const auto run = [](const std::string& args) {
        // std::system gives a wait status, not an exit code, so it is unpacked here. A program
        // ended by a signal gives -1, which cannot be taken for the 0 of a success.
        const int raw = std::system((std::string(ROWFALL_LEVELS_BINARY) + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const fs::path out = folder.root() / "year";
    EXPECT_EQ(run("generate --year 2023 --out '" + out.string() + "/2023'"), 0);
    EXPECT_EQ(run("generate --year 2024 --out '" + out.string() + "/2024'"), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "2023"), fs::directory_iterator{}), 365);
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "2024"), fs::directory_iterator{}), 366);
    EXPECT_TRUE(fs::exists(out / "2024" / "29022024"));
    EXPECT_FALSE(fs::exists(out / "2023" / "29022023"));
    EXPECT_NE(run("generate --year 20x4 --out '" + out.string() + "'"), 0);
    EXPECT_NE(run("generate --year 0 --out '" + out.string() + "'"), 0);
    EXPECT_NE(run("generate --out '" + out.string() + "'"), 0);
    // run waits for the program to end, so serving a missing root has to exit with an error
    // instead of staying up.
    EXPECT_NE(run("serve --root '" + (out / "missing").string() + "' --port 0"), 0);
    EXPECT_NE(run("fly"), 0);
}

}  // namespace
