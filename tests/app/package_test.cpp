// The Debian packages: cpack builds them from this build, Debian's own checkers (lintian,
// appstreamcli, desktop-file-validate) must find nothing to warn about, dpkg unpacks them into a
// folder of the test's own (no system change), and the unpacked programs run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

// Gets the two .deb files once for the whole suite, then inspects, unpacks and runs them through
// shell commands. SetUpTestSuite fills the static folder, build status, log and package map, and
// SetUp stops a test before its body unless both expected packages are there. unpack() and field()
// look packages up in that map, so they depend on this check having passed. shell() returns the
// status and appends the output to the caller's string, so a string used for a second command has
// to be cleared first if its content is compared.
int shell(const std::string& command, std::string& output) {
    const auto run = rowfall::test::runShell(command);
    output += run.output;
    return run.status;
}

// command -v is answered by the shell itself with status 0 when the program is found, so the
// program is not started.
bool installed(const std::string& program) {
    std::string ignored;
    return shell("command -v " + program, ignored) == 0;
}

// Reads four bytes with the highest first, as PNG stores its numbers: 00 00 01 00 gives 256. The
// caller makes sure that at + 4 lies within the data.
std::uint32_t pngSide(const std::string& png, std::size_t at) {
    std::uint32_t v = 0;
    // Without the cast a byte from 0x80 up could be negative as a char and set the higher bits of
    // v.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
}

/// The lines of a checker's report that are errors or warnings ("E: ..." / "W: ..."), as found by
/// lintian and appstreamcli alike.
std::string problems(const std::string& report) {
    std::string found;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find('\n', at);
        // A last line without a newline is still read, up to the end of the report.
        const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) found += line + "\n";
        // Must come before the step below: npos + 1 wraps to 0 and the loop would start over
        // without end.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return found;
}

class DebianPackages : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Held by pointer so that TearDownTestSuite decides when the folder goes, after the last
        // test has used it.
        folder_ = new rowfall::test::TestFolder("rowfall_deb");
        // Under ctest the packages are made once for these tests (its debian_packages step);
        // run on their own, they make them here.
        fs::path packages = *folder_ / "pkg";
        if (const char* made = std::getenv("ROWFALL_TEST_PACKAGES"); made && *made) {
            packages = made;
            // No build ran here, so the status is set to success; SetUp still checks that the
            // folder holds the packages.
            build_ = 0;
            buildLog_ = "the packages ctest made in " + packages.string();
        } else {
            // The paths are in single quotes so that spaces in them survive the shell.
            build_ = shell(std::string("'") + ROWFALL_CPACK + "' -G DEB -B '" + packages.string() + "' --config '" +
                               ROWFALL_BUILD_DIR + "/CPackConfig.cmake'",
                           buildLog_);
        }
        std::error_code ec;
        // With the error code, a missing folder gives an empty loop in place of an exception, and
        // SetUp then fails with the build log as its message.
        for (const auto& e : fs::directory_iterator(packages, ec))
            if (e.path().extension() == ".deb") {
                const std::string name = e.path().filename().string();
                // The package name is what stands before the first underscore, so
                // rowfall-server_1.0_amd64.deb is filed under rowfall-server.
                debs_[name.substr(0, name.find('_'))] = e.path();
            }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(build_, 0) << buildLog_;
        // Two entries here and both names below mean that no third package slipped in.
        ASSERT_EQ(debs_.size(), 2u) << buildLog_;
        ASSERT_TRUE(debs_.count("rowfall") && debs_.count("rowfall-server")) << buildLog_;
    }
    // Pass a name SetUp has checked: [] on the map would add an empty path for an unknown one.
    // Tests that unpack the same package in one process share its root folder, and the files are
    // written again.
    static fs::path unpack(const std::string& package) {
        const fs::path root = *folder_ / ("root-" + package);
        std::string out;
        EXPECT_EQ(shell("dpkg -x '" + debs_[package].string() + "' '" + root.string() + "'", out), 0) << out;
        return root;
    }
    // The value keeps the newline dpkg-deb prints after it, which is why the Section check
    // compares with "games\n".
    static std::string field(const std::string& package, const std::string& name) {
        std::string value;
        EXPECT_EQ(shell("dpkg-deb -f '" + debs_[package].string() + "' " + name, value), 0) << value;
        return value;
    }

    static inline rowfall::test::TestFolder* folder_ = nullptr;
    // Starts as a failure, so SetUp passes only once a build or a given folder has set it to 0.
    static inline int build_ = -1;
    static inline std::string buildLog_;
    static inline std::map<std::string, fs::path> debs_;
};

TEST_F(DebianPackages, PassDebiansCheckersWithoutErrorsOrWarnings) {
    if (!installed("lintian") || !installed("appstreamcli") || !installed("desktop-file-validate"))
        GTEST_SKIP() << "lintian, appstream or desktop-file-utils is not installed (scripts/setup installs them)";
    for (const auto& [package, deb] : debs_) {
        std::string report;
        const int status = shell("lintian --fail-on error,warning '" + deb.string() + "'", report);
        // Checked before the status so that a failure shows the offending lines first. Lines with
        // other marks, such as "I: ", do not count.
        EXPECT_EQ(problems(report), "") << package;
        EXPECT_EQ(status, 0) << package << ":\n" << report;
    }
    const fs::path root = unpack("rowfall");
    std::string report;
    EXPECT_EQ(shell("appstreamcli validate-tree --no-net '" + root.string() + "'", report), 0) << report;
    EXPECT_EQ(problems(report), "") << report;
    // shell() appends, and the check at the end wants the desktop file's report alone to be empty.
    report.clear();
    EXPECT_EQ(
        shell("desktop-file-validate '" + (root / "usr/share/applications/rowfall.desktop").string() + "'", report), 0)
        << report;
    EXPECT_EQ(report, "");
}

TEST_F(DebianPackages, GameUnpacksIntoARootAndItsProgramPlays) {
    // Its dependencies are Debian's runtime packages.
    const std::string depends = field("rowfall", "Depends");
    for (const char* package :
         {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-mixer-2.0-0", "libbox2d2", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
    EXPECT_EQ(field("rowfall", "Section"), "games\n");

    const fs::path root = unpack("rowfall");
    const std::string desktop = rowfall::test::readText(root / "usr/share/applications/rowfall.desktop");
    EXPECT_NE(desktop.find("Exec=rowfall"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=rowfall"), std::string::npos);
    for (const int size : {64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string png =
            rowfall::test::readText(root / ("usr/share/icons/hicolor/" + side + "x" + side + "/apps/rowfall.png"));
        // A PNG opens with an 8-byte signature, then the header's length and type at 4 bytes each,
        // which puts the width at 16 and the height at 20. They end at byte 24, so a shorter file
        // must stop here.
        ASSERT_GT(png.size(), 24u) << side;
        EXPECT_EQ(pngSide(png, 16), std::uint32_t(size));
        EXPECT_EQ(pngSide(png, 20), std::uint32_t(size));
    }
    for (const char* doc :
         {"usr/share/doc/rowfall/copyright", "usr/share/doc/rowfall/changelog.gz", "usr/share/man/man6/rowfall.6.gz"})
        EXPECT_TRUE(fs::exists(root / doc)) << doc;

    // The unpacked program, in the games folder, not the one in the build folder, plays.
    const fs::path program = root / "usr/games/rowfall";
    ASSERT_TRUE(fs::exists(program));
    EXPECT_FALSE(fs::exists(root / "usr/bin/rowfall"));
    const fs::path dump = *folder_ / "dump.json";
    rowfall::test::TestFolder script("rowfall_deb_script");
    // The unnamed stream closes with the statement, so the script is complete before the game
    // starts. The dump it asks for is the file read back below.
    std::ofstream(script / "s.txt") << "wait 30\nexpect game.state == 2\ndrag 270 650 330 410 10\nwait 300\ndump "
                                    << dump.string() << "\nquit\n";
    std::string out;
    // The fixed seed makes the run repeatable, and the data folder inside the test's own folder
    // keeps the player's real data out of it.
    EXPECT_EQ(shell("'" + program.string() + "' --headless --scene Start --seed 7 --data-dir '" +
                        (*folder_ / "data").string() + "' --script '" + (script / "s.txt").string() + "'",
                    out),
              0)
        << out;
    const nlohmann::json state = rowfall::test::readJson(dump);
    // state is const, so [] cannot add a missing key; this stops the test before the lookups if
    // the dump is not an object.
    ASSERT_TRUE(state.is_object()) << out;
    EXPECT_EQ(state["scene"], "Start");
    EXPECT_GE(state["game"]["currentLevel"].get<int>(), 1);
}

TEST_F(DebianPackages, ServerPackageHoldsTheHostWithoutTheGame) {
    const fs::path root = unpack("rowfall-server");
    EXPECT_FALSE(fs::exists(root / "usr/games/rowfall"));
    EXPECT_FALSE(fs::exists(root / "usr/share/applications"));
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1/rowfall-levels.1.gz"));
    EXPECT_TRUE(fs::exists(root / "usr/lib/sysusers.d/rowfall-server.conf"));
    const std::string unit = rowfall::test::readText(root / "usr/lib/systemd/system/rowfall-levels.service");
    EXPECT_NE(unit.find("ExecStart=/usr/bin/rowfall-levels serve"), std::string::npos) << unit;
    EXPECT_NE(unit.find("User=_rowfall"), std::string::npos);
    // The game's package does list a fonts-dejavu dependency, so finding none here shows the host
    // can be installed without the game's fonts.
    EXPECT_EQ(field("rowfall-server", "Depends").find("fonts-dejavu"), std::string::npos);

    // The unpacked host writes a year of levels.
    std::string out;
    const fs::path levels = *folder_ / "levels";
    EXPECT_EQ(shell("'" + (root / "usr/bin/rowfall-levels").string() + "' generate --year 2027 --out '" +
                        levels.string() + "'",
                    out),
              0)
        << out;
    // Files are named by day, month and year, so this is the first of January 2027; the status
    // above covers the rest of the run.
    EXPECT_TRUE(fs::exists(levels / "01012027")) << out;
}

}  // namespace
