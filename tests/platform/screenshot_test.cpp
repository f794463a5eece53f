// Screenshots of the headless target (a PNG round trip) and font files that cannot be used.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/render_test_support.h"
#include "platform/render/text.h"

namespace {

using rf::Color;
using rf::SpriteShape;
using rf::test::Rgba;
using rf::test::unpack;

// Gives each test its own temporary folder. The name holds the process id and the test name, so
// test processes running side by side do not write into or delete each other's files.
class ScreenshotTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("rowfall_render_" + std::to_string(::getpid()) + "_" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, HeadlessRedCircleSurvivesAPngRoundTrip) {
    auto target = rf::SurfaceTarget::create(120, 90);
    ASSERT_NE(target, nullptr);
    {
        rf::Painter painter(target->renderer());
        painter.clear(Color::hex(0x1B1E2B));
        // A diameter of 60 around (60, 45) keeps the circle well away from (2, 2), where the
        // background is sampled.
        painter.sprite(SpriteShape::Circle, {60, 45}, {60, 60}, 0.0f, {1, 0, 0, 1});
    }
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(rf::savePng(target->renderer(), path));
    // The image is written under a temporary name first; none may be left behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Brings whatever layout the loader chose to one 32-bit format, which the pixel lookup below
    // relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 120);
    EXPECT_EQ(rgba->h, 90);
    const auto at = [&](int x, int y) {
        // The pitch is the row length in bytes and may include padding, so it is divided by 4 to
        // step in pixels instead of using the width.
        return unpack(static_cast<const std::uint32_t*>(
            rgba->pixels)[std::size_t(y) * std::size_t(rgba->pitch / 4) + std::size_t(x)]);
    };
    // The samples are copied out before the surface is freed.
    const Rgba centre = at(60, 45), corner = at(2, 2);
    SDL_FreeSurface(rgba);
    EXPECT_GT(centre.r, 245);
    EXPECT_LT(centre.g + centre.b, 10);
    EXPECT_EQ(corner.r, 0x1B);
    EXPECT_EQ(corner.g, 0x1E);
    EXPECT_EQ(corner.b, 0x2B);
    EXPECT_EQ(corner.a, 255);
}

TEST_F(ScreenshotTest, BadTargetsAndPathsFailCleanly) {
    // A zero side, a negative side and one just over the limit each give null.
    EXPECT_EQ(rf::SurfaceTarget::create(0, 100), nullptr);
    EXPECT_EQ(rf::SurfaceTarget::create(100, -1), nullptr);
    EXPECT_EQ(rf::SurfaceTarget::create(rf::SurfaceTarget::kMaxSide + 1, 10), nullptr);
    auto target = rf::SurfaceTarget::create(16, 16);
    ASSERT_NE(target, nullptr);
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const std::string path = (dir_ / "missing" / "shot.png").string();
    EXPECT_FALSE(rf::savePng(target->renderer(), path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(rf::savePng(nullptr, (dir_ / "x.png").string()));
    EXPECT_TRUE(rf::readPixels(nullptr).rgba.empty());
}

// Adds nothing to the folder handling; it only puts the font tests in a suite of their own.
class FontFileTest : public ScreenshotTest {};

TEST_F(FontFileTest, BrokenOrHugeFontFilesAreSkippedForTheSystemOnes) {
    {
        std::ofstream junk(dir_ / "DejaVuSans.ttf", std::ios::binary);
        junk << "this is not a font";
    }
    { std::ofstream huge(dir_ / "DejaVuSans-Bold.ttf", std::ios::binary); }
    std::filesystem::resize_file(dir_ / "DejaVuSans-Bold.ttf", 100u * 1024u * 1024u);  // sparse, never read
    ::setenv("ROWFALL_FONT_DIR", dir_.c_str(), 1);
    // The variable is set only while this is constructed, so the fonts have to be chosen in the
    // constructor.
    rf::TextSystem text;
    ::unsetenv("ROWFALL_FONT_DIR");
    // With both planted files unusable, text works only if the machine has a font installed;
    // without one there is nothing to check.
    if (!text.available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    EXPECT_EQ(text.fontPath(false).find(dir_.string()), std::string::npos) << text.fontPath(false);
    EXPECT_EQ(text.fontPath(true).find(dir_.string()), std::string::npos) << text.fontPath(true);
    // Measuring shows that the fallback font was really loaded, not just that its path was chosen.
    EXPECT_GT(text.measure("ok", 20, true).x, 0.0f);
}

}  // namespace
