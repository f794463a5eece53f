// The rowfall program itself, run headless with scripts: exit status, the failing line's reason,
// screenshots and state dumps, and the quit path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
