// The level editor: its draft (paint, erase, lines, undo and redo, copied rows, the exact level
// format), and the real rowfall program headless on a script: paint with the mouse, undo, redo,
// refuse to save what is wrong, save, play the level in the daily game, come back, open the file
// again and save it identical, with none of the player's data touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "common/platform_test_support.h"
#include "common/program_runner.h"
#include "daily/daily_level.h"
#include "daily/level_draft.h"

namespace {

namespace fs = std::filesystem;
using rowfall::LevelDraft;

TEST(LevelDraft, PaintsErasesDrawsLinesAndUndoesEachStepWhole) {
    LevelDraft d;
    d.paintLine(0, 0, 0, 4, "Square", 12);  // one step
    d.paint(1, 9, "FeatureStar", 77);       // a pick-up has no counter
    d.paint(2, 3, "NoSuchKind", 5);         // ignored
    d.paint(0, 10, "Square", 5);            // off the board: ignored
    EXPECT_EQ(d.toGameSave().cells.size(), 6u);
    EXPECT_EQ(d.at(1, 9)->counter, 0);
    d.paintLine(3, 0, 5, 6, "Circular", 3);  // a slanted line fills every place it crosses
    EXPECT_TRUE(d.at(3, 0) && d.at(4, 3) && d.at(5, 6));
    d.eraseLine(3, 0, 5, 6);
    EXPECT_FALSE(d.at(4, 3));
    EXPECT_TRUE(d.undo());  // the erased line comes back whole
    EXPECT_TRUE(d.at(4, 3));
    EXPECT_TRUE(d.undo());
    EXPECT_FALSE(d.at(3, 0));
    EXPECT_TRUE(d.undo());
    EXPECT_FALSE(d.at(1, 9));
    EXPECT_TRUE(d.undo());
    EXPECT_FALSE(d.at(0, 0));
    EXPECT_FALSE(d.undo());
    EXPECT_TRUE(d.redo());
    EXPECT_TRUE(d.redo());
    EXPECT_EQ(d.toGameSave().cells.size(), 6u);
    d.erase(1, 9);  // a new edit forgets what could be redone
    EXPECT_FALSE(d.canRedo());

    d.duplicateRow(0);
    EXPECT_EQ(d.row(1), d.row(0));
    EXPECT_GE(d.totalRows(), 2);
    d.setBallCount(0);
    EXPECT_EQ(d.ballCount(), 1);
}

TEST(LevelDraft, WritesTheExactLevelFormatTheGameReadsBackTheSame) {
    LevelDraft d;
    d.paint(0, 0, "Square", 5);
    d.paint(0, 3, "FeatureBall", 0);
    d.paint(2, 9, "RTTriangle", 40);  // row 1 stays empty: it is no row of the file
    d.setBallCount(7);
    d.setInitialRows(1);
    d.setTotalRows(2);
    EXPECT_EQ(d.toText(), R"({"ballCount":7,"level":0,"initialSpawnRowCount":1,"totalRowCount":2,"cells":[)"
                          R"({"entity":"Target","type":"Square","score":5,"row":6,"column":0},)"
                          R"({"entity":"Feature","type":"FeatureBall","score":0,"row":6,"column":3},)"
                          R"({"entity":"Target","type":"RTTriangle","score":40,"row":7,"column":9}]})");
    const rowfall::DailyLevelCheck check = d.check();
    EXPECT_TRUE(check.fine()) << check.describe();
    ASSERT_TRUE(check.level);
    EXPECT_EQ(LevelDraft(*check.level).toText(), d.toText());
}

TEST(LevelEditor, PaintUndoSavePlayAndComeBackThroughTheRealProgram) {
    rowfall::test::TestFolder folder("level_editor");
    const fs::path level = folder / "01012027";
    const fs::path home = folder / "home";                  // the player's data would live here
    const char* keep = std::getenv("ROWFALL_EDITOR_SHOT");  // keep the picture there for a look
    const fs::path shot = keep && *keep ? fs::path(keep) : folder / "editor.png";
    // Window pixels from the top-left of a 1080x1920 window: the board's bottom row is at y 1211,
    // its places 84 px apart from x 202.
    const std::string script =
        "wait 5\n"
        "expect scene == LevelEditor\n"
        "key S\n"
        "expect editor.status == Not saved: The level is empty: paint a row first\n"
        "click KindSquare\n"
        "drag 202 1211 538 1211 10\n"  // the bottom row, places 0 to 4, one stroke
        "wait 2\n"
        "expect editor.cells == 5\n"
        "click KindFeatureBall\n"
        "click Cell1_2\n"
        "wait 2\n"
        "expect editor.cells == 6\n"
        "key Z\nwait 1\nkey Z\nwait 1\n"  // the pick-up, then the whole stroke
        "expect editor.cells == 0\n"
        "key Y\nwait 1\nkey Y\nwait 1\n"
        "expect editor.cells == 6\n"
        "key C\nwait 1\n"  // the chosen row (the pick-up's) copied above itself
        "expect editor.cells == 7\n"
        "click TotalRowsLess\nwait 1\nclick TotalRowsLess\nwait 1\nclick TotalRowsLess\nwait 1\n"
        "click TotalRowsLess\nwait 1\n"
        "expect editor.totalRows == 2\n"
        "key S\nwait 1\n"
        "expect editor.status == Not saved: Rows in all is 2 but 3 rows hold cells: the level could be won "
        "before they all come in\n"
        "click TotalRowsMore\nwait 1\n"
        "click StartRowsLess\nwait 1\nclick StartRowsLess\nwait 1\nclick StartRowsLess\nwait 1\n"
        "click StartRowsLess\nwait 1\n"
        "expect editor.initialRows == 1\n"
        "key S\nwait 1\n"
        "expect editor.status == Saved 01012027: 3 rows, difficulty 1.0\n"
        "screenshot " +
        shot.string() +
        "\n"
        "key P\n"
        "until 30 scene == Start\n"
        "wait 5\n"
        "expect game.daily.remainingRowCount == 2\n"
        "expect game.newBalls == 49\n"
        "drag 540 1500 380 900 20\n"
        "wait 200\n"
        "click PauseButton\nwait 30\nclick PauseQuit\n"
        "until 30 scene == LevelEditor\n"
        "wait 2\n"
        "expect editor.cells == 7\n"
        "expect editor.status == Back from the test play; nothing of the game's own data changed\n"
        "quit\n";
    rowfall::test::ProgramOptions options;
    options.dataDir = folder / "unused";
    std::ofstream(folder / "edit.txt") << script;
    const std::string cmd = "env XDG_DATA_HOME='" + home.string() + "' HOME='" + home.string() + "' " +
                            std::string(ROWFALL_BINARY) + " --headless --seed 3 --window 1080x1920 --edit-level '" +
                            level.string() + "' --script '" + (folder / "edit.txt").string() + "'";
    const rowfall::test::ProgramRun run = rowfall::test::runShell(cmd);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);

    const std::string saved = rf::test::readRaw(level);
    const std::optional<rowfall::GameSave> read = rowfall::ReadDailyLevel(saved);
    ASSERT_TRUE(read) << saved;
    EXPECT_EQ(read->ballCount, 50);
    EXPECT_EQ(read->initialSpawnRowCount, 1);
    EXPECT_EQ(read->totalRowCount, 3);
    ASSERT_EQ(read->cells.size(), 7u);
    EXPECT_EQ(read->cells[0].type, "Square");
    EXPECT_EQ(read->cells[0].score, 10);
    EXPECT_EQ(read->cells[5].row, 7);
    EXPECT_EQ(read->cells[6].row, 8);  // the copied row, third in the file
    EXPECT_EQ(read->cells[6].type, "FeatureBall");
    EXPECT_EQ(read->cells[6].column, 2);
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 10'000u);
    EXPECT_FALSE(fs::exists(home)) << "the player's data folder was touched";

    // Opened again and saved again, the file is the same to the byte.
    std::ofstream(folder / "again.txt") << "wait 3\nexpect editor.cells == 7\nexpect editor.status == Opened 01012027\n"
                                           "key S\nwait 1\nquit\n";
    fs::remove(level);
    std::ofstream(level, std::ios::binary) << saved;
    const rowfall::test::ProgramRun again = rowfall::test::runShell(
        "env XDG_DATA_HOME='" + home.string() + "' HOME='" + home.string() + "' " + std::string(ROWFALL_BINARY) +
        " --headless --edit-level '" + level.string() + "' --script '" + (folder / "again.txt").string() + "'");
    ASSERT_EQ(again.status, 0) << again.output.substr(again.output.size() > 3000 ? again.output.size() - 3000 : 0);
    EXPECT_EQ(rf::test::readRaw(level), saved);
}

}  // namespace
