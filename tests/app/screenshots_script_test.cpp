// scripts/screenshots remakes the README's pictures from the program: every picture is written at
// its size, and a second run gives the same pictures byte for byte.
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

// Runs the screenshot script into two folders, then checks the files from the first against
// kPictures and against their twins from the second. The expected width and height are read
// straight from the PNG header with bigEndian, so no image decoder is needed. Both runs must
// succeed before any picture is opened.
struct Picture {
    const char* file;
    std::uint32_t width;
    std::uint32_t height;
};
constexpr Picture kPictures[] = {{"home.png", 540, 960},  {"aim.png", 540, 960},   {"volley.png", 540, 960},
                                 {"pause.png", 540, 960}, {"wide.png", 1280, 720}, {"level-editor.png", 540, 960}};

// Needs four bytes from `at` on. The cast stops bytes of 0x80 and above from sign-extending; 00 00
// 02 1C gives 2 * 256 + 28 = 540.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

int runScript(const fs::path& out, std::string& output) {
    const auto run =
        rowfall::test::runShell("ROWFALL_BIN='" + std::string(ROWFALL_BINARY) + "' '" +
                                std::string(ROWFALL_SOURCE_DIR) + "/scripts/screenshots' '" + out.string() + "'");
    output += run.output;
    return run.status;
}

TEST(ScreenshotsScript, WritesEveryPictureTheSameWayEachRun) {
    rowfall::test::TestFolder folder("rowfall_shots");
    for (const char* run : {"first", "second"}) {
        std::string output;
        ASSERT_EQ(runScript(folder / run, output), 0) << output;
    }
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.file);
        const std::string png = rowfall::test::readText(folder / "first" / p.file);
        // Width sits at bytes 16 to 19 and height at 20 to 23, so a shorter file must stop here.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(bigEndian(png, 16), p.width);
        EXPECT_EQ(bigEndian(png, 20), p.height);
        EXPECT_EQ(png, rowfall::test::readText(folder / "second" / p.file)) << "the same seed drew another picture";
    }
}

}  // namespace
