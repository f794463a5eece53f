// The rowfall program end to end, as a player earns and spends stars: home, FREE, the sponsor clip
// plays to its end, the gift, +10 stars, BALLS, a ball bought, and the game then plays with it.
// Screenshots of each step go to $ROWFALL_E2E_DIR (or the temp folder) as
// rowfall_shop_<n>_<step>.png, to judge the look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

// Builds one script of a player's steps, runs the program on it, and then checks what the run left
// behind: its exit status, the saved stock file and a JSON dump of the game's objects. The script
// carries its own expect lines for each step on the way, and shot supplies the image paths written
// into it. An environment variable that is set but empty counts as unset. The stock and the dump
// are read only after the program has ended.
std::string shot(const char* step) {
    const char* env = std::getenv("ROWFALL_E2E_DIR");
    const fs::path dir = env && *env ? fs::path(env) : fs::temp_directory_path();
    return (dir / ("rowfall_shop_" + std::string(step) + ".png")).string();
}

TEST(FreeStarsToShop, AWatchedVideoPaysTenStarsWhichBuyABallTheGameThenPlaysWith) {
    rowfall::test::TestFolder folder("rowfall_shop_e2e");
    const fs::path dump = folder / "game.json";
    // The steps depend on each other and on the ad timings set below. The ad loads in 500 ms and
    // must be Loaded after the first wait; the 3 second clip must be unwatched after 60 and
    // watched after 200 more. The tap at 270 617 is a fixed point, so it tests the clip only while
    // PLAY is drawn there. The stars run 0, 10, 0: the gift pays exactly the price of Red.
    const std::string script = std::string() +
                               "wait 130\n"
                               "expect scene == Launcher\n"
                               "expect ads.freeStars == Loaded\n"
                               "screenshot " +
                               shot("1_home") + "\n" +
                               "click FreeStarsButton\n"
                               "wait 60\n"
                               "expect objects.Sponsor Clip.playing == true\n"
                               "expect objects.Sponsor Clip.watched == false\n"
                               "screenshot " +
                               shot("2_clip") + "\n" +
                               // A tap where PLAY is, and Enter (home's confirm), reach only the clip.
                               "press 270 617\n"
                               "release\n"
                               "key Enter\n"
                               "wait 200\n"
                               "expect scene == Launcher\n"
                               "expect objects.Sponsor Clip.watched == true\n"
                               "screenshot " +
                               shot("3_clip_watched") + "\n" +
                               "click VideoClose\n"
                               "wait 20\n"
                               "expect objects.Sponsor Clip.playing == false\n"
                               "expect objects.Get Gift.open == true\n"
                               "screenshot " +
                               shot("4_gift") + "\n" +
                               "click GiftCollect\n"
                               "wait 20\n"
                               "expect objects.StarText.text == 10\n"
                               "click ShopButton\n"
                               "wait 20\n"
                               "expect scene == ChangeBall\n"
                               "expect shop.stars == 10\n"
                               "click Red\n"
                               "wait 20\n"
                               "expect objects.Buy Confirm.open == true\n"
                               "screenshot " +
                               shot("5_buy") + "\n" +
                               "click BuyConfirmBuy\n"
                               "wait 20\n"
                               "expect shop.selected == Red\n"
                               "expect shop.stars == 0\n"
                               "expect objects.Red.selected == true\n"
                               "expect objects.Default.label == -\n"
                               "screenshot " +
                               shot("6_bought") + "\n" +
                               "key Escape\n"
                               "wait 20\n"
                               "expect scene == Launcher\n"
                               "click PlayButton\n"
                               "wait 60\n"
                               "expect scene == Start\n"
                               "screenshot " +
                               shot("7_game") + "\n" + "dump " + dump.string() + "\n" + "quit\n";
    rowfall::test::ProgramOptions options;
    // The data goes inside the test's own folder, so the stars and the stock do not come from a
    // player's real files.
    options.dataDir = folder / "data";
    // Changing the load time or the clip's length means changing the script's waits to match.
    options.extra = "--ads-fill 1 --ads-load-ms 500 --ads-video-seconds 3";
    const auto run = rowfall::test::runProgram(folder / "script.txt", script, options);
    // Stops here on a failed run, because the stock file and the dump may then be missing; the
    // program's output tells which step went wrong.
    ASSERT_EQ(run.status, 0) << run.output;

    // Shows that the purchase reached the disk and not only the shop's memory: Default stays first
    // and Red is added after it.
    EXPECT_EQ(rowfall::test::readText(options.dataDir / "BallStock"), R"({"names":["Default","Red"]})");
    // The balls of the game are drawn with the skin that was bought.
    const auto state = nlohmann::json::parse(rowfall::test::readText(dump));
    int balls = 0;
    for (const auto& [name, object] : state["objects"].items()) {
        // The name alone is not enough, as other objects may start with "Ball" too; only those
        // that also report a sprite and isStopped are counted as balls of the game.
        if (!name.starts_with("Ball") || !object.contains("sprite") || !object.contains("isStopped")) continue;
        ++balls;
        EXPECT_EQ(object["sprite"], "Red") << name;
    }
    // Without this, a dump in which no object passed the filter would go through the loop
    // unchecked and the test would still succeed.
    EXPECT_GT(balls, 0);
}

}  // namespace
