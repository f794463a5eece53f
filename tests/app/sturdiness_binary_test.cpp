// The rowfall program when the world is hostile: a data folder it cannot use, a script with a NUL
// byte, and a disk that fills up under a screenshot or a state dump. Real program, headless.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

using RunResult = rowfall::test::ProgramRun;

/// The lines the program itself prints (its log lines start with a "[time]" stamp).
int programLines(const std::string& output) {
    int n = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        if (output.compare(start, 9, "rowfall: ") == 0) ++n;
        start = end + 1;
    }
    return n;
}

class SturdinessBinaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/rowfall-sturdy-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    /// Runs the program in a shell; `limit` (when not empty) comes first, as in "ulimit -f 1".
    RunResult run(const std::string& script, const std::string& args, const std::string& limit = "") {
        const fs::path file = dir / "script.txt";
        std::ofstream(file, std::ios::binary) << script;
        const std::string program =
            std::string("exec '") + ROWFALL_BINARY + "' --headless --seed 3 --script '" + file.string() + "' " + args;
        // A file-size limit makes writes fail with "File too large" instead of killing the program.
        const std::string shell = "trap '' XFSZ; " + (limit.empty() ? "" : limit + "; ") + program;
        return rowfall::test::runShell("sh -c \"" + shell + "\"");
    }
    std::string dataArg() const { return "--data-dir '" + (dir / "data").string() + "'"; }

    fs::path dir;
};

TEST_F(SturdinessBinaryTest, ADataFolderThatIsAFileIsOneErrorLineAndStatusOne) {
    const fs::path notAFolder = dir / "plain-file";
    std::ofstream(notAFolder) << "x";
    const auto r = run("wait 1\n", "--data-dir '" + notAFolder.string() + "'");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(programLines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find("rowfall: cannot use the data folder"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("not a folder"), std::string::npos) << r.output;

    // A folder below a file cannot be made either.
    const auto below = run("wait 1\n", "--data-dir '" + (notAFolder / "sub").string() + "'");
    EXPECT_EQ(below.status, 1) << below.output;
    EXPECT_EQ(programLines(below.output), 1) << below.output;
}

TEST_F(SturdinessBinaryTest, AnUnwritableDataFolderIsOneErrorLineAndStatusOne) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto r = run("wait 1\n", "--data-dir '" + locked.string() + "'");
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(programLines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find("cannot write in it"), std::string::npos) << r.output;
}

TEST_F(SturdinessBinaryTest, AScriptWithANulByteIsRefused) {
    const auto r = run(std::string("wait 1\nclick Pl\0ay\n", 17), dataArg());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("script line 2: a NUL byte"), std::string::npos) << r.output;
}

TEST_F(SturdinessBinaryTest, AnEmptySceneNameIsACommandLineError) {
    const auto r = run("wait 1\n", dataArg() + " --scene ''");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(programLines(r.output), 1) << r.output;
}

TEST_F(SturdinessBinaryTest, AScreenshotOrDumpOnAFullDiskFailsTheScriptAndLeavesNoFile) {
    const fs::path out = dir / "out";
    fs::create_directories(out);
    for (const char* command : {"screenshot", "dump"}) {
        SCOPED_TRACE(command);
        const fs::path target = out / (std::string(command) + ".file");
        // 512 bytes a file: enough for the settings, far too little for the image or the state.
        const auto r =
            run("wait 5\n" + std::string(command) + " " + target.string() + "\nwait 1\n", dataArg(), "ulimit -f 1");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("script line 2: " + std::string(command)), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(fs::is_empty(out)) << "no temp file is left behind";
    }
    // With room on the disk the same screenshot is a whole PNG.
    const fs::path png = out / "shot.png";
    const auto ok = run("wait 5\nscreenshot " + png.string() + "\n", dataArg());
    ASSERT_EQ(ok.status, 0) << ok.output;
    std::ifstream in(png, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

}  // namespace
