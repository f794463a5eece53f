// The rowfall program itself, run headless with scripts: exit status, the failing line's reason,
// screenshots and state dumps, and the quit path.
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

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

class RowfallBinaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rowfall_bin_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult run(const std::string& script, const std::string& extra = "") {
        const fs::path file = dir / "script.txt";
        std::ofstream(file) << script;
        return runCommand(std::string(ROWFALL_BINARY) + " --headless --seed 7 --data-dir '" + (dir / "data").string() +
                          "' --script '" + file.string() + "' " + extra + " 2>&1");
    }

    static RunResult runCommand(const std::string& cmd) {
        RunResult r;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), int(buf.size()), pipe)) r.output += buf.data();
        const int raw = ::pclose(pipe);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return r;
    }

    fs::path dir;
};

TEST_F(RowfallBinaryTest, ExportSoundsWritesEveryClipAndRefusesAFolderItCannotMake) {
    const fs::path out = dir / "sounds" / "new";
    const RunResult ok = runCommand(std::string(ROWFALL_BINARY) + " --export-sounds '" + out.string() + "' 2>&1");
    EXPECT_EQ(ok.status, 0) << ok.output;
    for (const char* file : {"hit.wav", "hit-2.wav", "hit-3.wav", "pop.wav", "music.wav", "ticktock.wav"})
        EXPECT_GT(fs::file_size(out / file), 1000u) << file;
    EXPECT_NE(ok.output.find("wrote"), std::string::npos) << ok.output;

    std::ofstream(dir / "a file") << "not a folder";
    const RunResult bad =
        runCommand(std::string(ROWFALL_BINARY) + " --export-sounds '" + (dir / "a file").string() + "' 2>&1");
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
