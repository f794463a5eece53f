// The Debian package: cpack builds it from this build, dpkg unpacks it into a folder of the test's
// own (no system change), and the unpacked program plays a short game headless.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

int shell(const std::string& command, std::string& output) {
    const auto run = rowfall::test::runShell(command);
    output += run.output;
    return run.status;
}

std::uint32_t pngSide(const std::string& png, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
}

TEST(DebianPackage, UnpacksIntoARootAndItsProgramPlays) {
    rowfall::test::TestFolder folder("rowfall_deb");
    std::string out;
    ASSERT_EQ(shell(std::string("'") + ROWFALL_CPACK + "' -G DEB -B '" + (folder / "pkg").string() + "' --config '" +
                        ROWFALL_BUILD_DIR + "/CPackConfig.cmake'",
                    out),
              0)
        << out;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(folder / "pkg"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << out;

    // Its dependencies are Debian's runtime packages.
    std::string depends;
    ASSERT_EQ(shell("dpkg-deb -f '" + deb.string() + "' Depends", depends), 0) << depends;
    for (const char* package :
         {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-mixer-2.0-0", "libbox2d2", "fonts-dejavu-core"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;

    const fs::path root = folder / "root";
    out.clear();
    ASSERT_EQ(shell("dpkg -x '" + deb.string() + "' '" + root.string() + "'", out), 0) << out;
    const std::string desktop = rowfall::test::readText(root / "usr/share/applications/rowfall.desktop");
    EXPECT_NE(desktop.find("Exec=rowfall"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=rowfall"), std::string::npos);
    for (const int size : {64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string png =
            rowfall::test::readText(root / ("usr/share/icons/hicolor/" + side + "x" + side + "/apps/rowfall.png"));
        ASSERT_GT(png.size(), 24u) << side;
        EXPECT_EQ(pngSide(png, 16), std::uint32_t(size));
        EXPECT_EQ(pngSide(png, 20), std::uint32_t(size));
    }

    // The unpacked program, not the one in the build folder, plays.
    const fs::path program = root / "usr/bin/rowfall";
    ASSERT_TRUE(fs::exists(program));
    const fs::path dump = folder / "dump.json";
    rowfall::test::TestFolder script("rowfall_deb_script");
    std::ofstream(script / "s.txt") << "wait 30\nexpect game.state == 2\ndrag 270 650 330 410 10\nwait 300\ndump "
                                    << dump.string() << "\nquit\n";
    out.clear();
    EXPECT_EQ(shell("'" + program.string() + "' --headless --scene Start --seed 7 --data-dir '" +
                        (folder / "data").string() + "' --script '" + (script / "s.txt").string() + "'",
                    out),
              0)
        << out;
    const nlohmann::json state = rowfall::test::readJson(dump);
    ASSERT_TRUE(state.is_object()) << out;
    EXPECT_EQ(state["scene"], "Start");
    EXPECT_GE(state["game"]["currentLevel"].get<int>(), 1);
}

}  // namespace
