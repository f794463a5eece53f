// The level checker reads with the game's own rules: a table of bad levels and the report each
// gives, the game's reader and the checker agreeing on every stored fuzz input, and the
// rowfall-levels program's check verb and the warnings of serve.
#include "daily/daily_level_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/platform_test_support.h"
#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;
using rowfall::CheckDailyLevel;
using rowfall::DailyLevelCheck;

// Both names are pasted in without escaping, so they must hold no quotes or backslashes. The
// numbers go in unchecked, which lets a case ask for row -1 or column 99.
std::string cellJson(const char* entity, const char* type, int score, int row, int column) {
    return std::string(R"({"entity":")") + entity + R"(","type":")" + type + R"(","score":)" + std::to_string(score) +
           R"(,"row":)" + std::to_string(row) + R"(,"column":)" + std::to_string(column) + "}";
}

// Takes cells already joined by commas, with no brackets and no trailing comma. The defaults
// promise 2 rows in all, while kGood fills only one. That mismatch earns at most a note, so cases
// built on kGood alone can still count as fine.
std::string level(const std::string& cells, int balls = 10, int initial = 1, int total = 2) {
    return R"({"ballCount":)" + std::to_string(balls) + R"(,"level":0,"initialSpawnRowCount":)" +
           std::to_string(initial) + R"(,"totalRowCount":)" + std::to_string(total) + R"(,"cells":[)" + cells + "]}";
}

// Two cells that share row 6: a brick worth 5 in column 0 and a pick-up in column 1. A cell
// appended after them therefore has index 2, and one put in front of them has index 0.
const std::string kGood = cellJson("Target", "Square", 5, 6, 0) + "," + cellJson("Feature", "FeatureBall", 0, 6, 1);
const std::string kRow2 = cellJson("Target", "Triangle", 7, 7, 3);

// Runs each text of the table through CheckDailyLevel and compares the whole report, then pins the
// exact summary and the row note on levels that are fine.
TEST(DailyLevelCheck, ReportsEveryRefusedDroppedOrChangedPartWithItsReason) {
    rf::test::LogCapture quiet;
    std::string tooMany;
    // Gives each of the 2001 cells a place of its own, ten to a row: i = 2000 lands in row 206,
    // column 0. No cell is a duplicate or off the board, so the count alone can be the reason for
    // refusal.
    for (int i = 0; i < 2001; ++i) tooMany += (i ? "," : "") + cellJson("Target", "Square", 1, 6 + i / 10, i % 10);
    struct Case {
        const char* what;
        std::string text;
        std::string refused;                                       // a part of the reason; empty: not refused
        std::vector<std::pair<std::size_t, std::string>> dropped;  // index, reason
        // Whole messages, compared exactly and in order, unlike the refusal, where a part is
        // enough.
        std::vector<std::string> clamped;
    };
    // Cell indexes count from 0 over the joined list. In the later-row case the labels run 6, 6,
    // 7, 6: the 6 that returns after the 7 starts a third row, so column 0 is free again. The
    // oversized text is a good level padded with spaces, which JSON permits at the end, so only
    // its length can get it refused.
    const Case cases[] = {
        {"fine", level(kGood + "," + kRow2), "", {}, {}},
        {"column off the board",
         level(kGood + "," + cellJson("Target", "Square", 3, 6, 10)),
         "",
         {{2, "column outside the grid"}},
         {}},
        {"column below 0",
         level(cellJson("Target", "Square", 3, 6, -1) + "," + kGood),
         "",
         {{0, "column outside the grid"}},
         {}},
        {"row below 0",
         level(kGood + "," + cellJson("Feature", "FeatureStar", 0, -1, 2)),
         "",
         {{2, "row outside the grid"}},
         {}},
        {"unknown brick shape",
         level(kGood + "," + cellJson("Target", "Hexagon", 3, 6, 4)),
         "",
         {{2, "unknown brick shape"}},
         {}},
        {"unknown pick-up",
         level(kGood + "," + cellJson("Feature", "FeatureLaser", 0, 6, 4)),
         "",
         {{2, "unknown pick-up kind"}},
         {}},
        {"unknown entity", level(kGood + "," + cellJson("Wall", "Square", 3, 6, 4)), "", {{2, "unknown entity"}}, {}},
        {"two in one place of a row",
         level(kGood + "," + cellJson("Target", "Circular", 3, 6, 1)),
         "",
         {{2, "cell already taken"}},
         {}},
        {"the same place in a later row with the same label is fine",
         level(kGood + "," + kRow2 + "," + cellJson("Target", "Square", 3, 6, 0), 10, 1, 3),
         "",
         {},
         {}},
        {"counter below 1",
         level(cellJson("Target", "Square", 0, 6, 5) + "," + kGood),
         "",
         {{0, "counter below 1"}},
         {}},
        {"negative counter",
         level(kGood + "," + cellJson("Target", "Square", -4, 6, 5)),
         "",
         {{2, "negative counter"}},
         {}},
        {"several at once, in file order",
         level(cellJson("Target", "Square", 0, 6, 5) + "," + kGood + "," + cellJson("Target", "Square", 3, 6, 99)),
         "",
         {{0, "counter below 1"}, {3, "column outside the grid"}},
         {}},
        {"no balls", level(kGood, 0), "", {}, {"ballCount 0 read as 1"}},
        {"rows below 0", level(kGood, 3, -2, 2), "", {}, {"initialSpawnRowCount -2 read as 0"}},
        {"too many cells", level(tooMany), "too many cells: 2001", {}, {}},
        {"not JSON", "{\"ballCount\":", "not a board record", {}, {}},
        {"an array", "[1,2,3]", "not a board record", {}, {}},
        {"a member missing", R"({"ballCount":3,"cells":[]})", "not a board record", {}, {}},
        {"a member of the wrong type",
         R"({"ballCount":"3","level":0,"initialSpawnRowCount":1,"totalRowCount":1,"cells":[]})",
         "not a board record",
         {},
         {}},
        {"bigger than a download",
         level(kGood) + std::string(rowfall::kMaxDailyLevelBytes, ' '),
         "larger than",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DailyLevelCheck check = CheckDailyLevel(c.text);
        // A refused text yields no level, so the lists of dropped and changed parts are not
        // compared for it.
        if (!c.refused.empty()) {
            EXPECT_NE(check.report.refused.find(c.refused), std::string::npos) << check.report.refused;
            EXPECT_FALSE(check.level);
            EXPECT_FALSE(check.fine());
            EXPECT_TRUE(check.describe().starts_with("refused: ")) << check.describe();
            continue;
        }
        // An unexpected refusal ends the whole test here, and later cases do not run.
        ASSERT_TRUE(check.level) << check.report.refused;
        std::vector<std::pair<std::size_t, std::string>> dropped;
        // Keeps just the index and reason, the two things the table states. Comparing the vectors
        // also checks the order: bad cells at both ends of kGood must come out as 0, then 3.
        for (const auto& d : check.report.dropped) dropped.emplace_back(d.index, d.why);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(check.report.clamped, c.clamped);
        // Notes are left out of this on purpose: only a dropped cell or a changed number stops a
        // readable level from being fine.
        EXPECT_EQ(check.fine(), c.dropped.empty() && c.clamped.empty());
        EXPECT_EQ(check.describe().starts_with("fine: "), check.fine()) << check.describe();
        EXPECT_EQ(check.firstProblem().empty(), check.fine());
        // Every dropped cell gets its own line naming it.
        for (const auto& d : check.report.dropped)
            EXPECT_NE(check.describe().find("  cell " + std::to_string(d.index) + " ("), std::string::npos);
    }

    // Rows 6 and 7 make 2 rows, the bricks add up to 5 + 7 = 12 points, and 12 over 4 balls gives
    // a difficulty of 3.0.
    const DailyLevelCheck fine = CheckDailyLevel(level(kGood + "," + kRow2, 4, 1, 2));
    EXPECT_EQ(fine.rows, 2);
    EXPECT_EQ(fine.brickPoints, 12);
    EXPECT_DOUBLE_EQ(fine.difficulty(), 3.0);
    EXPECT_EQ(fine.describe(),
              "fine: 2 rows (1 at the start, 2 in all), 4 balls, 3 cells, difficulty 3.0 (12 brick points over 4 "
              "balls)\n");
    const DailyLevelCheck shortOfRows = CheckDailyLevel(level(kGood, 4, 1, 3));
    EXPECT_TRUE(shortOfRows.fine()) << "the game copes; it is a note";
    ASSERT_EQ(shortOfRows.notes.size(), 1u);
    EXPECT_NE(shortOfRows.notes[0].find("totalRowCount 3 but the cells hold 1 row"), std::string::npos);
}

TEST(DailyLevelCheck, AgreesWithTheGamesReaderOnEveryStoredFuzzInput) {
    rf::test::LogCapture quiet;
    std::size_t files = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        for (const char* target : {"daylevel", "gamesave"}) {
            // With the error code, a folder that can't be opened gives an empty loop instead of an
            // exception. The file count at the end of the test is what notices missing inputs.
            std::error_code ec;
            for (const auto& entry :
                 fs::directory_iterator(fs::path(ROWFALL_SOURCE_DIR) / "fuzz" / kind / target, ec)) {
                SCOPED_TRACE(entry.path().string());
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                ++files;
                std::string problem;
                const std::optional<rowfall::GameSave> game = rowfall::ReadDailyLevel(text.str(), &problem);
                const DailyLevelCheck check = CheckDailyLevel(text.str());
                // Both sides must accept or both refuse. This has to stop the test, because the
                // code below dereferences both levels once the game's is known to exist.
                ASSERT_EQ(game.has_value(), check.level.has_value()) << problem << " / " << check.report.refused;
                if (!game) {
                    EXPECT_NE(check.report.refused.find(problem), std::string::npos);
                    continue;
                }
                EXPECT_EQ(*game, *check.level);
                // Every cell of the file is either played or reported, never both and never neither.
                const nlohmann::json j = nlohmann::json::parse(text.str());
                // For example, a file with 7 cells of which 2 are dropped must leave exactly 5 in
                // the game's level.
                EXPECT_EQ(j.at("cells").size(), game->cells.size() + check.report.dropped.size());
                for (const auto& d : check.report.dropped) {
                    // Must come before the lookup below: indexing a const JSON array past its end
                    // is undefined.
                    ASSERT_LT(d.index, j.at("cells").size());
                    // Ties the reported index to the cell's position in the file, not to its
                    // position among the cells that were kept.
                    EXPECT_EQ(j.at("cells")[d.index].at("column").get<int>(), d.cell.column);
                }
                EXPECT_EQ(check.fine(), check.report.dropped.empty() && check.report.clamped.empty());
            }
        }
    }
    // The floor is for all four folders together.
    EXPECT_GE(files, 10u) << "the fuzz corpus is missing";
}

TEST(DailyLevelCheck, TheCheckVerbReportsPerFileAndExitsOneUnlessAllAreFine) {
    rowfall::test::TestFolder folder("levels_check");
    const fs::path levels = folder / "levels";
    fs::create_directories(levels);
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before the program reads it.
    std::ofstream(levels / "01012027") << level(kGood + "," + kRow2);
    // Column 12 is off the board, and the cell comes third, hence "cell 2" in the report.
    std::ofstream(levels / "02012027") << level(kGood + "," + cellJson("Target", "Square", 3, 6, 12));
    std::ofstream(levels / "notes.txt") << "not a level";
    const std::string binary = ROWFALL_LEVELS_BINARY;

    const rowfall::test::ProgramRun both = rowfall::test::runShell(binary + " check '" + levels.string() + "'");
    // One level that isn't fine is enough for exit status 1, though the other passes.
    EXPECT_EQ(both.status, 1) << both.output;
    EXPECT_NE(both.output.find("01012027: fine: 2 rows"), std::string::npos) << both.output;
    EXPECT_NE(both.output.find("02012027: 1 cell dropped: "), std::string::npos) << both.output;
    EXPECT_NE(both.output.find("  cell 2 (Target Square at row 6, column 12, counter 3): column outside the grid"),
              std::string::npos)
        << both.output;
    // notes.txt is counted apart and is not among the 2 levels checked.
    EXPECT_NE(both.output.find("1 entry not named like a day"), std::string::npos) << both.output;
    EXPECT_NE(both.output.find("2 levels checked, 1 fine, 1 not"), std::string::npos) << both.output;
    EXPECT_EQ(both.output.find("[warning]"), std::string::npos) << "the report, not the reader's log lines";

    // A single file may be named instead of a folder. The same good level now exits 0, so the 1
    // above came from its neighbours.
    const rowfall::test::ProgramRun one =
        rowfall::test::runShell(binary + " check '" + (levels / "01012027").string() + "'");
    EXPECT_EQ(one.status, 0) << one.output;
    // A path that doesn't exist must fail too, not pass as nothing to check.
    const rowfall::test::ProgramRun missing =
        rowfall::test::runShell(binary + " check '" + (folder / "none").string() + "'");
    EXPECT_EQ(missing.status, 1) << missing.output;
}

}  // namespace
