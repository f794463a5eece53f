// Board records and the file store: exact JSON form, round trips through real files, the checkpoint
// list rules, damaged files treated as missing and set aside, and records sanitised before a grid
// indexes them.
#include "foundation/board_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "content/item.h"
#include "foundation/ag.h"
#include "foundation/utility.h"
#include "platform/store/files.h"

using namespace rowfall;

namespace {

// Runs game saves and checkpoint lists through JSON text and real files in a temporary folder, and
// compares the exact text, the load status, the log and the files left behind. Loading has three
// outcomes: a record, nothing because the file is missing, or nothing because it is damaged and
// was renamed. Reading already repairs a checkpoint list, while a game save is only made fit for a
// grid by a separate sanitized() call, which takes the row and column counts of the mode. The
// later tests cover those rules on records in memory.
CellData cell(const char* entity, const char* type, int score, int row, int column) {
    CellData c;
    c.entity = entity;
    c.type = type;
    c.score = score;
    c.row = row;
    c.column = column;
    return c;
}

// Other tests rely on the details: four cells, an RTTriangle at index 2, and a last cell in column
// 7, which the text check on optional members looks for. The two row counts keep their default of
// 0.
GameSave sampleSave() {
    GameSave s;
    s.ballCount = 9;
    s.level = 14;
    s.AddCell(cell("Target", "Square", 14, 9, 0));
    s.AddCell(cell("Feature", "FeatureBall", 0, 9, 3));
    s.AddCell(cell("Target", "RTTriangle", 28, 9, 5));
    s.AddCell(cell("Target", "Circular", 13, 8, 7));
    return s;
}

// Binary mode keeps the bytes as given, so a later raw comparison is exact. The stream closes on
// return, which puts the whole text on disk before a load reads it.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Compares whole lines, not parts of them, and accepts a match at any position and any log level.
bool loggedExactly(const rf::test::LogCapture& capture, const std::string& text) {
    return std::any_of(capture.lines().begin(), capture.lines().end(),
                       [&](const auto& line) { return line.text == text; });
}

// ---------------------------------------------------------------------------------------------
// JSON form and round trips

TEST(BoardRecordsTest, GameSaveIsOneCompactLineWithMembersInDeclarationOrder) {
    // The folder object has to exist before the first save, since the checks look for the files
    // under its root.
    rf::test::TempDataFolder data;
    GameSave s;
    s.ballCount = 3;
    s.level = 7;
    s.initialSpawnRowCount = 5;
    s.totalRowCount = 35;
    s.AddCell(cell("Target", "Square", 12, 8, 2));
    ASSERT_TRUE(Utility::SaveFile(s, AG::Files::GameSave));
    EXPECT_EQ(rf::test::readRaw(data.root() / "GameSave"),
              R"({"ballCount":3,"level":7,"initialSpawnRowCount":5,"totalRowCount":35,)"
              R"("cells":[{"entity":"Target","type":"Square","score":12,"row":8,"column":2}]})");
}

TEST(BoardRecordsTest, CheckpointFileHoldsOneArray) {
    rf::test::TempDataFolder data;
    GameCheckpoint c;
    // The points go in as 12, 3, 7 and the file shows 3, 7, 12: the sorting happens on adding,
    // before anything is written.
    for (int p : {12, 3, 7}) c.addCheckpoint(p);
    ASSERT_TRUE(Utility::SaveFile(c, AG::Files::Checkpoint));
    EXPECT_EQ(rf::test::readRaw(data.root() / "Checkpoint"), R"({"checkpoints":[3,7,12]})");
}

TEST(BoardRecordsTest, RecordsComeBackUnchangedFromTheirFiles) {
    rf::test::TempDataFolder data;
    const GameSave save = sampleSave();
    GameCheckpoint checkpoints;
    // Set directly, past addCheckpoint, so the list must already be sorted, unique and above 1.
    // Otherwise loading would repair it and the comparison below would fail.
    checkpoints.checkpoints = {2, 5, 40};
    ASSERT_TRUE(Utility::SaveFile(save, AG::Files::GameSave));
    ASSERT_TRUE(Utility::SaveFile(checkpoints, AG::Files::Checkpoint));

    // Starts as a value the load must not leave behind, so the check proves that LoadFile wrote
    // the status. The tests for missing and damaged files start from Loaded for the same reason.
    LoadStatus status = LoadStatus::Missing;
    const auto loaded = Utility::LoadFile<GameSave>(AG::Files::GameSave, &status);
    EXPECT_EQ(status, LoadStatus::Loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, save);  // numbers, and cells in the same order
    const auto loadedCheckpoints = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
    ASSERT_TRUE(loadedCheckpoints);
    EXPECT_EQ(*loadedCheckpoints, checkpoints);
}

TEST(BoardRecordsTest, ExtraMembersInAFileAreIgnored) {
    // Unknown members stand at both depths: "version" in the save itself and "glow" inside a cell.
    const auto s = Utility::FromJson<GameSave>(
        R"({"version":2,"ballCount":1,"level":2,"initialSpawnRowCount":0,"totalRowCount":0,)"
        R"("cells":[{"entity":"Feature","type":"FeatureStar","score":0,"row":9,"column":1,"glow":true}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->CellCount(), 1);
    EXPECT_EQ(s->GetCell(0).type, "FeatureStar");
}

TEST(BoardRecordsTest, BadUtf8IsWrittenReplacedAndStillLoads) {
    rf::test::TempDataFolder data;
    GameSave s;
    // The byte 0xFF cannot occur in valid UTF-8. The test asks only that saving and loading
    // succeed; which text replaces the byte is left open.
    s.AddCell(cell("Target", "Sq\xff", 1, 0, 0));
    ASSERT_TRUE(Utility::SaveFile(s, "odd"));
    EXPECT_TRUE(Utility::LoadFile<GameSave>("odd"));
}

// ---------------------------------------------------------------------------------------------
// Missing, damaged and unwritable files

TEST(BoardRecordsTest, AMissingFileIsNoneAndSaysSo) {
    rf::test::TempDataFolder data;
    rf::test::LogCapture capture;
    LoadStatus status = LoadStatus::Loaded;
    EXPECT_FALSE(Utility::LoadFile<GameSave>(AG::Files::GameSave, &status));
    EXPECT_EQ(status, LoadStatus::Missing);
    EXPECT_TRUE(loggedExactly(capture, "There is no file:GameSave"));
    // A missing file is an ordinary outcome and logs no error, unlike a damaged one.
    EXPECT_FALSE(capture.any(rf::log::Level::Error));
}

TEST(BoardRecordsTest, ADamagedFileIsTreatedAsMissingAndSetAside) {
    // Correct on its own. The size case appends kMaxFileBytes spaces to it, and since JSON allows
    // trailing blanks, only the length can be the ground for refusal.
    const std::string valid = R"({"ballCount":1,"level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})";
    struct Case {
        const char* label;
        std::string text;
    };
    // One bad required member costs the whole save: 3000000000 is above the largest int,
    // 2147483647, and is refused instead of being cut to fit. 1.5 is likewise not rounded. The
    // nested text also lacks the required members; what it adds is that 5000 open brackets end in
    // an ordinary refusal.
    const std::vector<Case> cases = {
        {"not JSON", "{\"ballCount\":1,"},
        {"empty", ""},
        {"an array", "[1,2,3]"},
        {"a member missing", R"({"ballCount":1,"level":1,"initialSpawnRowCount":0,"cells":[]})"},
        {"a string for a number",
         R"({"ballCount":"9","level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})"},
        {"a fraction for a number",
         R"({"ballCount":1.5,"level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})"},
        {"a number beyond int",
         R"({"ballCount":3000000000,"level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})"},
        {"a huge negative", R"({"ballCount":-1e300,"level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})"},
        {"cells not an array", R"({"ballCount":1,"level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":{}})"},
        {"a cell not an object", R"({"ballCount":1,"level":1,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[7]})"},
        {"nested too deeply", "{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}"},
        {"over the size cap", valid + std::string(Utility::kMaxFileBytes, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, because the count of exactly one file below would otherwise
        // include what earlier cases set aside.
        rf::test::TempDataFolder data;
        rf::test::LogCapture capture;
        writeFile(data.root() / "GameSave", c.text);

        LoadStatus status = LoadStatus::Loaded;
        EXPECT_FALSE(Utility::LoadFile<GameSave>(AG::Files::GameSave, &status));
        EXPECT_EQ(status, LoadStatus::Damaged);
        EXPECT_TRUE(capture.any(rf::log::Level::Error));

        // Kept for inspection under another name, content intact; the name itself is free again.
        const std::vector<std::string> names = data.list();
        // Exactly one file means the damaged one was renamed, not copied.
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 tests for a prefix. What follows "bad-" may vary and is not
        // checked.
        EXPECT_EQ(names[0].rfind("GameSave.bad-", 0), 0u) << names[0];
        EXPECT_EQ(rf::test::readRaw(data.root() / names[0]), c.text);
        // The second load finds no file under the old name, so the status goes from Damaged to
        // Missing, and the player's next save can use the name.
        EXPECT_FALSE(Utility::LoadFile<GameSave>(AG::Files::GameSave, &status));
        EXPECT_EQ(status, LoadStatus::Missing);
    }
}

TEST(BoardRecordsTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    rf::test::TempDataFolder data;
    ASSERT_TRUE(Utility::SaveFile(sampleSave(), AG::Files::GameSave));
    // The hook runs after the new content is written and before it takes the old file's place.
    // Returning false makes the save fail at that point, where the old file must still be whole.
    rf::test::setBeforeRename([](const std::filesystem::path&) { return false; });
    GameSave other;
    other.ballCount = 1;
    EXPECT_FALSE(Utility::SaveFile(other, AG::Files::GameSave));
    // The hook outlives this test unless it is cleared, and would make later saves fail too. The
    // check above is an EXPECT, which does not return early, so this line is reached even when it
    // fails.
    rf::test::setBeforeRename({});
    const auto kept = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, sampleSave());
    // Comes after the hook is cleared, so the refusal is due to the name, which leads out of the
    // data folder.
    EXPECT_FALSE(Utility::SaveFile(other, "../outside"));
}

TEST(BoardRecordsTest, RemoveFileDeletesAPresentFileAndIgnoresAMissingOne) {
    rf::test::TempDataFolder data;
    rf::test::LogCapture capture;
    ASSERT_TRUE(Utility::SaveFile(sampleSave(), AG::Files::GameSave));
    Utility::RemoveFile(AG::Files::GameSave);
    EXPECT_FALSE(rf::files::exists(AG::Files::GameSave));
    EXPECT_TRUE(loggedExactly(capture, "Deleted File:GameSave"));

    // Without this, the line from the first removal would still be there and the check after the
    // second one would fail.
    capture.clear();
    Utility::RemoveFile(AG::Files::GameSave);
    EXPECT_FALSE(loggedExactly(capture, "Deleted File:GameSave"));
    EXPECT_FALSE(capture.any(rf::log::Level::Error));
}

// ---------------------------------------------------------------------------------------------
// Checkpoints

TEST(CheckpointRecordTest, AddKeepsTheListSortedUniqueAndAboveOne) {
    struct Case {
        std::vector<int> before;
        int point;
        std::vector<int> after;
    };
    // 2 is the lowest point accepted and goes to the front; 1 and -4 leave the list as it was. A
    // point already present, such as 7, is not added again.
    const Case cases[] = {
        {{3, 12}, 7, {3, 7, 12}},
        {{3, 7, 12}, 7, {3, 7, 12}},
        {{3, 12}, 1, {3, 12}},
        {{3, 12}, -4, {3, 12}},
        {{}, 2, {2}},
        {{3, 12}, 20, {3, 12, 20}},
        {{3, 12}, 2, {2, 3, 12}},
    };
    for (const Case& c : cases) {
        GameCheckpoint g;
        g.checkpoints = c.before;
        g.addCheckpoint(c.point);
        EXPECT_EQ(g.checkpoints, c.after) << "adding " << c.point;
    }
}

TEST(CheckpointRecordTest, LastAndRemoveLastOnEmptyAndFilledLists) {
    GameCheckpoint g;
    // 0 stands for "no checkpoint" and cannot be mistaken for one, since kept points are at least
    // 2.
    EXPECT_EQ(g.getLastCheckpoint(), 0);
    g.RemoveLastCheckpoint();
    EXPECT_TRUE(g.checkpoints.empty());
    g.checkpoints = {4, 9};
    EXPECT_EQ(g.getLastCheckpoint(), 9);
    g.RemoveLastCheckpoint();
    EXPECT_EQ(g.checkpoints, std::vector<int>{4});
}

TEST(CheckpointRecordTest, AListReadOutOfShapeIsBroughtBackToItsRules) {
    const auto g = Utility::FromJson<GameCheckpoint>(R"({"checkpoints":[12,3,3,1,-2,7]})");
    ASSERT_TRUE(g);
    // Of 12, 3, 3, 1, -2, 7 the second 3 is a duplicate and 1 and -2 are too low; the remaining
    // three are sorted.
    EXPECT_EQ(g->checkpoints, (std::vector<int>{3, 7, 12}));
    EXPECT_EQ(g->getLastCheckpoint(), 12);
    // An entry of the wrong kind fails the whole record, while a number out of range is only
    // dropped from the list.
    EXPECT_FALSE(Utility::FromJson<GameCheckpoint>(R"({"checkpoints":[3,"7"]})"));
}

TEST(CheckpointRecordTest, LevelsNoGameReachesAndOverlongListsAreDroppedOnRead) {
    // Holds 2 to 50001, which is 50,000 entries in rising order. The loop leaves a comma at the
    // end, and the closing bracket overwrites it.
    std::string many = R"({"checkpoints":[)";
    for (int i = 2; i < 50'002; ++i) many += std::to_string(i) + ",";
    many.back() = ']';
    many += "}";
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> kept;
    };
    const int top = GameCheckpoint::kMaxLevel;
    // The limit itself is kept and the next level is dropped. 99999999999999 does not fit an int,
    // yet only that entry goes and 5 and 7 stay, unlike a number beyond int in a game save, which
    // refuses the file.
    const Case cases[] = {
        {"largest int", R"({"checkpoints":[2147483647]})", {}},
        {"a million", R"({"checkpoints":[1000000]})", {}},
        {"beyond int", R"({"checkpoints":[5,99999999999999,7]})", {5, 7}},
        {"the highest level still kept", R"({"checkpoints":[)" + std::to_string(top) + "]}", {top}},
        {"one above it", R"({"checkpoints":[)" + std::to_string(top + 1) + "]}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = Utility::FromJson<GameCheckpoint>(c.text);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->checkpoints, c.kept);
        // Every case that loses an entry must report the repair. The list holding just the top
        // level loses nothing, and this line accepts either flag for it.
        EXPECT_TRUE(g->repairedOnRead || c.kept == std::vector<int>{top});
    }
    const auto g = Utility::FromJson<GameCheckpoint>(many);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->checkpoints.size(), GameCheckpoint::kMaxCount);
    // An overlong list keeps its highest levels. The last kMaxCount values up to 50001 begin at
    // 50002 - kMaxCount; with a cap of 10, for example, that would be 49992.
    EXPECT_EQ(g->checkpoints.front(), 50'002 - static_cast<int>(GameCheckpoint::kMaxCount));
    EXPECT_EQ(g->checkpoints.back(), 50'001);
    EXPECT_TRUE(g->repairedOnRead);

    // Adding during play keeps the same bounds.
    GameCheckpoint added{*g};
    // The list is full, so an older entry has to make room: the size stays at the cap and 60000
    // becomes the last checkpoint.
    added.addCheckpoint(60'000);
    EXPECT_EQ(added.checkpoints.size(), GameCheckpoint::kMaxCount);
    EXPECT_EQ(added.getLastCheckpoint(), 60'000);
    // One above the highest level is ignored on adding, just as it is dropped on reading.
    added.addCheckpoint(top + 1);
    EXPECT_EQ(added.getLastCheckpoint(), 60'000);
}

TEST(CheckpointRecordTest, ARepairedFileIsSetAsideBeforeItIsRewritten) {
    rf::test::TempDataFolder folder;
    const std::string original = R"({"checkpoints":[9,2147483647,4]})";
    writeFile(folder.root() / AG::Files::Checkpoint, original);
    // This one call repairs the list, moves the original aside and writes the repaired text, so
    // loading changes the folder here.
    const auto g = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->checkpoints, (std::vector<int>{4, 9}));
    // The original is kept under its dated name; the file itself now holds the repaired list.
    std::vector<std::string> aside;
    for (const std::string& name : folder.list())
        if (name.rfind("Checkpoint.bad-", 0) == 0) aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(rf::test::readRaw(folder.root() / aside[0]), original);
    EXPECT_EQ(rf::test::readRaw(folder.root() / AG::Files::Checkpoint), R"({"checkpoints":[4,9]})");
    // A list in good order is read as it is and left alone.
    const auto again = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->repairedOnRead);
    // The file and the one copy set aside. A third name would mean that the second load had
    // repaired the list again.
    EXPECT_EQ(folder.list().size(), 2u);
}

TEST(CheckpointRecordTest, MembersOfANewerVersionSurviveARewrite) {
    rf::test::TempDataFolder folder;
    // Once as a clean list, once as one that is repaired (and so rewritten) on reading.
    for (const char* list : {"[3,8]", "[8,3,3]"}) {
        SCOPED_TRACE(list);
        // Both rounds use the same folder, and this replaces the result of the first. The copy set
        // aside in the second round does not matter, as only the Checkpoint file is compared.
        writeFile(folder.root() / AG::Files::Checkpoint,
                  std::string(R"({"checkpoints":)") + list + R"(,"bonus":{"at":[3,8]},"mode":"hard"})");
        auto g = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
        ASSERT_TRUE(g);
        g->addCheckpoint(12);
        ASSERT_TRUE(Utility::SaveFile(*g, AG::Files::Checkpoint));
        // Both lists must end in the same text. The unknown members follow the known one with
        // their nested values whole, and the [3,8] inside "bonus" does not gain the 12.
        EXPECT_EQ(rf::test::readRaw(folder.root() / AG::Files::Checkpoint),
                  R"({"checkpoints":[3,8,12],"bonus":{"at":[3,8]},"mode":"hard"})");
    }
}

// ---------------------------------------------------------------------------------------------
// Cells

struct FakeBrick {
    // The CellData constructor under test needs no more of a brick than these two members. It
    // supplies the entity "Target" itself and leaves row and column at 0.
    std::string type = "LTriangle";
    int score = 33;
};

TEST(CellDataRecordTest, ConstructorsSetEntityTypeAndScore) {
    const CellData brick{FakeBrick{}};
    EXPECT_EQ(brick, cell("Target", "LTriangle", 33, 0, 0));
    // An Item gives only its type; the 0.2 does not reach the cell and the score stays 0. A
    // feature name, in the next line, makes a "Feature" cell instead.
    EXPECT_EQ(CellData(Item("Square", 0.2f)), cell("Target", "Square", 0, 0, 0));
    EXPECT_EQ(CellData(AG::Features::FeatureMirror), cell("Feature", "FeatureMirror", 0, 0, 0));
    const CellData original = cell("Target", "Square", 5, 3, 4);
    const CellData copy(original);
    EXPECT_EQ(copy, original);
}

TEST(CellDataRecordTest, TextFormForDebugLines) {
    EXPECT_EQ(cell("Target", "Square", 12, 8, 2).toString(), "entity:Target type:Square index:(8,2) score:12");
}

TEST(GameSaveRecordTest, NewSaveIsEmptyAndClearEmptiesCells) {
    GameSave s = sampleSave();
    EXPECT_EQ(s.CellCount(), 4);
    EXPECT_EQ(s.GetCell(2).type, "RTTriangle");
    s.Clear();
    EXPECT_EQ(s.CellCount(), 0);
    // The list leaves out the optional score and launch point, so this also holds a new save to
    // having neither set.
    EXPECT_EQ(GameSave{}, (GameSave{0, 0, 0, 0, {}}));
}

TEST(GameSaveRecordTest, SanitizedDropsEveryCellTheGridMustNotIndex) {
    struct Case {
        const char* label;
        CellData c;
        bool kept;
    };
    // The grid has 20 rows and 8 columns, so (19,7) is the last place, and row 20 and column 8 are
    // the first outside. The cells to be kept stand in four different places, so none is lost to
    // the rule on shared places.
    const std::vector<Case> cases = {
        {"a brick", cell("Target", "Square", 12, 8, 2), true},
        {"the last cell", cell("Target", "Circular", 1, 19, 7), true},
        {"the first cell", cell("Feature", "FeatureBall", 0, 0, 0), true},
        {"a zero counter", cell("Target", "Triangle", 0, 5, 5), true},
        {"row below", cell("Target", "Square", 1, -1, 0), false},
        {"row above", cell("Target", "Square", 1, 20, 0), false},
        {"column left", cell("Target", "Square", 1, 4, -1), false},
        {"column right", cell("Target", "Square", 1, 4, 8), false},
        {"negative counter", cell("Target", "Square", -3, 4, 1), false},
        {"huge counter", cell("Target", "Square", INT_MAX, 4, 2), false},
        {"unknown entity", cell("Wall", "Square", 1, 4, 3), false},
        {"lower-case entity", cell("target", "Square", 1, 4, 3), false},
        {"unknown shape", cell("Target", "Hexagon", 1, 4, 4), false},
        {"pick-up as brick", cell("Target", "FeatureStar", 1, 4, 5), false},
        {"brick as pick-up", cell("Feature", "Circular", 0, 4, 6), false},
        {"empty type", cell("Feature", "", 0, 4, 7), false},
    };
    GameSave s;
    s.ballCount = 4;
    for (const Case& c : cases) s.AddCell(c.c);

    // Returns a repaired copy and leaves s as it was. A bad cell is dropped on its own and does
    // not cost the rest of the board.
    const GameSave clean = s.sanitized(AG::CONF::Normal::ROW_COUNT, AG::CONF::Normal::COLUMN_COUNT);
    std::vector<CellData> expected;
    for (const Case& c : cases)
        if (c.kept) expected.push_back(c.c);
    EXPECT_EQ(clean.cells, expected);  // the good ones, in their order
    EXPECT_EQ(clean.ballCount, 4);
    // defect() judges a single cell and returns empty text when it is good. It must agree with
    // what sanitized() kept, apart from shared places, which one cell alone cannot show.
    for (const Case& c : cases)
        EXPECT_EQ(c.c.defect(AG::CONF::Normal::ROW_COUNT, AG::CONF::Normal::COLUMN_COUNT).empty(), c.kept) << c.label;
}

TEST(GameSaveRecordTest, TheScoreAndTheLaunchPointAreOptionalMembersAfterTheOthers) {
    // Written after the old members, only when set: a daily level or an old save keeps its text.
    GameSave s = sampleSave();
    EXPECT_TRUE(Utility::ToJson(s).ends_with(R"("column":7}]})"));
    s.score = 84;
    // -1.75 is exact in binary, so it prints as written and compares equal after the round trip.
    s.launchX = -1.75f;
    const std::string text = Utility::ToJson(s);
    EXPECT_NE(text.find(R"(}],"score":84,"launchX":-1.75})"), std::string::npos) << text;
    EXPECT_EQ(Utility::FromJson<GameSave>(text), s);

    // Read from outside: absent or of the wrong kind they stay unset (the rest still reads);
    // out-of-range values are brought into range when the board is made safe.
    struct Case {
        const char* members;
        std::optional<int> score;
        std::optional<float> launchX;
    };
    // With eight columns the launch point is held within -4 to 4, so -40 becomes -4 and even
    // 1e300, beyond a float, becomes 4. A score of -3 becomes 0, but 99999999999 and 2.5 are no
    // ints and leave the score unset.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {R"(,"score":84,"launchX":2.5)", 84, 2.5f},
        {R"(,"score":-3,"launchX":-40)", 0, -4.0f},
        {R"(,"launchX":1e300)", std::nullopt, 4.0f},
        {R"(,"score":"lots","launchX":"left")", std::nullopt, std::nullopt},
        {R"(,"score":99999999999,"launchX":[1])", std::nullopt, std::nullopt},
        {R"(,"score":2.5,"launchX":null)", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string json =
            std::string(R"({"ballCount":2,"level":3,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[])") +
            c.members + "}";
        const std::optional<GameSave> read = Utility::FromJson<GameSave>(json);
        ASSERT_TRUE(read);
        // A bad optional member does not cost the record, whereas a bad ballCount would.
        EXPECT_EQ(read->level, 3);
        // An unset member stays unset here; it is not filled with 0, which would be a real score
        // or launch point.
        const GameSave safe = read->sanitized(AG::CONF::Normal::ROW_COUNT, AG::CONF::Normal::COLUMN_COUNT);
        EXPECT_EQ(safe.score, c.score);
        EXPECT_EQ(safe.launchX, c.launchX);
    }
}

TEST(GameSaveRecordTest, SanitizedUsesTheModeColumnCountAndKeepsTheFirstOfTwoInOneCell) {
    GameSave s;
    s.ballCount = 2;
    s.AddCell(cell("Target", "Square", 5, 9, 9));
    s.AddCell(cell("Target", "Square", 6, 9, 9));
    s.AddCell(cell("Feature", "FeatureStar", 0, 9, 8));
    // Ten columns make 8 and 9 valid. Scores 5 and 6 both claim (9,9), and the first in the list
    // wins. With the eight columns of the normal mode, further down, all three cells lie outside.
    const GameSave daily = s.sanitized(AG::CONF::DailyChallenge::ROW_COUNT, AG::CONF::DailyChallenge::COLUMN_COUNT);
    ASSERT_EQ(daily.CellCount(), 2);
    EXPECT_EQ(daily.GetCell(0).score, 5);
    EXPECT_EQ(daily.GetCell(1).type, "FeatureStar");
    EXPECT_EQ(s.sanitized(AG::CONF::Normal::ROW_COUNT, AG::CONF::Normal::COLUMN_COUNT).CellCount(), 0);
}

TEST(GameSaveRecordTest, ALevelChecksSharedPlacesWithinEachRowOnly) {
    // Rows labelled 6, 7, 6: the third row's cells are free again; a clash inside one row is not.
    GameSave level;
    level.ballCount = 2;
    level.AddCell(cell("Target", "Square", 1, 6, 0));
    level.AddCell(cell("Target", "Square", 2, 6, 1));
    level.AddCell(cell("Target", "Square", 3, 7, 0));
    level.AddCell(cell("Target", "Square", 4, 6, 0));
    level.AddCell(cell("Target", "Square", 5, 6, 1));
    level.AddCell(cell("Target", "Square", 6, 6, 1));
    // A row here is a run of cells with the same label, and the taken places are forgotten when
    // the label changes. The scores serve as names: 4 and 5 may reuse the places of 1 and 2 after
    // row 7, while 6 clashes with 5 inside its own run.
    const GameSave perRow = level.sanitized(INT_MAX, 10, GameSave::SharedPlace::EachRow);
    std::vector<int> kept;
    for (const CellData& c : perRow.cells) kept.push_back(c.score);
    EXPECT_EQ(kept, (std::vector<int>{1, 2, 3, 4, 5}));
    // A saved board stands on the grid at once: there a place is taken for the whole board.
    EXPECT_EQ(level.sanitized(INT_MAX, 10).CellCount(), 3);
}

TEST(GameSaveRecordTest, SanitizedBringsNumbersIntoRange) {
    struct Case {
        GameSave in;
        GameSave out;
    };
    // The ball count has a lower bound of 1, the other three numbers 0. Both row counts share the
    // level's upper bound, and values already in range pass unchanged.
    const Case cases[] = {
        {{0, 5, 0, 0, {}}, {1, 5, 0, 0, {}}},
        {{-7, -1, -2, -3, {}}, {1, 0, 0, 0, {}}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}},
         {GameSave::kMaxBallCount, GameSave::kMaxLevel, GameSave::kMaxLevel, GameSave::kMaxLevel, {}}},
        {{100, 0, 5, 35, {}}, {100, 0, 5, 35, {}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.in.sanitized(20, 10), c.out);
}

TEST(GameSaveRecordTest, ADailyLevelKeepsItsLaterRowLabelsWhenRowsAreUnchecked) {
    GameSave level;
    level.ballCount = 100;
    level.initialSpawnRowCount = 5;
    level.totalRowCount = 35;
    level.AddCell(cell("Target", "Square", 100, 6, 0));
    level.AddCell(cell("Target", "Square", 134, 40, 9));
    level.AddCell(cell("Target", "Square", 134, 40, 10));
    // INT_MAX as the row count lets label 40 through, but columns are still checked: 9 is the last
    // of ten, so the cell in column 10 is dropped.
    const GameSave clean = level.sanitized(INT_MAX, AG::CONF::DailyChallenge::COLUMN_COUNT);
    ASSERT_EQ(clean.CellCount(), 2);
    EXPECT_EQ(clean.GetCell(1).row, 40);
    // Where the row is actually placed, the cell is checked again against the grid.
    CellData entering = clean.GetCell(1);
    EXPECT_FALSE(entering.defect(20, 10).empty());
    entering.row = AG::CONF::DailyChallenge::TARGET_PLACE_START_INDEX;
    EXPECT_TRUE(entering.defect(20, 10).empty());
}

}  // namespace
