// The rowfall program itself, run headless with scripts: exit status, the failing line's reason,
// screenshots and state dumps, and the quit path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

class RowfallBinaryTest : public ::testing::Test {
  protected:
    rowfall::test::ProgramRun run(const std::string& script, const std::string& extra = "") {
        rowfall::test::ProgramOptions options;
        options.dataDir = dir / "data";
        options.extra = extra;
        return rowfall::test::runProgram(dir / "script.txt", script, options);
    }

    rowfall::test::TestFolder dir{"rowfall_bin"};
};

/// The program with exactly these options, no script: for the modes that do not start the game.
rowfall::test::ProgramRun runWithOptions(const std::string& options) {
    return rowfall::test::runShell(std::string(ROWFALL_BINARY) + " " + options);
}

TEST_F(RowfallBinaryTest, ExportSoundsWritesEveryClipAndRefusesAFolderItCannotMake) {
    const fs::path out = dir / "sounds" / "new";
    const auto ok = runWithOptions("--export-sounds '" + out.string() + "'");
    EXPECT_EQ(ok.status, 0) << ok.output;
    for (const char* file : {"hit.wav", "hit-2.wav", "hit-3.wav", "pop.wav", "music.wav", "ticktock.wav"})
        EXPECT_GT(fs::file_size(out / file), 1000u) << file;
    EXPECT_NE(ok.output.find("wrote"), std::string::npos) << ok.output;

    std::ofstream(dir / "a file") << "not a folder";
    const auto bad = runWithOptions("--export-sounds '" + (dir / "a file").string() + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("rowfall: cannot make the folder"), std::string::npos) << bad.output;
}

TEST_F(RowfallBinaryTest, FailingExpectationExitsNonZeroNamingTheLine) {
    const auto r = run("wait 2\n# a comment\nexpect scene == Nowhere\nwait 1\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("script line 3"), std::string::npos) << r.output;
}

TEST_F(RowfallBinaryTest, MalformedLineAndMissingClickTargetFail) {
    auto r = run("wait 2\njump 3\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("script line 2"), std::string::npos) << r.output;

    r = run("wait 1\nclick No Such Button\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("script line 2"), std::string::npos) << r.output;
}

TEST_F(RowfallBinaryTest, ScreenshotAndDumpOfARunningScene) {
    const fs::path png = dir / "shot.png";
    const fs::path json = dir / "state.json";
    const auto r = run("wait 30\nexpect frame == 30\nscreenshot " + png.string() + "\ndump " + json.string() +
                       "\nexpect timeScale == 1\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(fs::exists(png));
    EXPECT_GT(fs::file_size(png), 1000u);
    std::ifstream in(json);
    const auto state = nlohmann::json::parse(in);
    EXPECT_EQ(state["frame"], 30);
    EXPECT_FALSE(state["scene"].get<std::string>().empty());
    EXPECT_FALSE(state["objects"].empty());
}

TEST_F(RowfallBinaryTest, UnknownSceneIsRefused) {
    const auto r = run("wait 1\n", "--scene NoSuchScene");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("NoSuchScene"), std::string::npos) << r.output;
}

}  // namespace

namespace {

/// The names of the files under `root`, relative to it, with each file's text.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = rowfall::test::readText(e.path());
    return out;
}

}  // namespace

// A game played to its first round's end writes the settings, the board and its replay; with
// --no-save the same game leaves the data folder exactly as it was, and the script's own output
// (the dump) is still written.
TEST_F(RowfallBinaryTest, NoSaveLeavesTheDataFolderAsItWas) {
    for (const bool noSave : {false, true}) {
        SCOPED_TRACE(noSave ? "--no-save" : "saving");
        const fs::path data = dir / (noSave ? "quiet" : "saved");
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << "{\"STAR_COUNT\": 5}\n";
        const auto before = filesUnder(data);
        rowfall::test::ProgramOptions options;
        options.dataDir = data;
        options.scene = "Start";
        options.extra = noSave ? "--no-save" : "";
        const fs::path dump = dir / (noSave ? "quiet.json" : "saved.json");
        const auto r =
            rowfall::test::runProgram(dir / "no-save.txt",
                                      "wait 30\ndrag 270 650 40 600 12\nwait 600\nexpect game.currentLevel > 1\ndump " +
                                          dump.string() + "\nquit\n",
                                      options);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::exists(dump));
        if (noSave) {
            EXPECT_EQ(filesUnder(data), before);
        } else {
            EXPECT_NE(filesUnder(data), before) << "the game saved nothing: the comparison above proves nothing";
        }
    }
}
