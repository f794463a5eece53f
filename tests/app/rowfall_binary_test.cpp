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
