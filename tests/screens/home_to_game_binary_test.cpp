// The rowfall program as a player meets it, run headless with a script: the title card, the home
// screen, a game started from it, a shot fired, the pause window, and quitting home. Screenshots
// of each step go to $ROWFALL_E2E_DIR (or /tmp) as rowfall_e2e_<n>_<step>.png, to judge the look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

using Played = rowfall::test::ProgramRun;

class HomeToGame : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* env = std::getenv("ROWFALL_E2E_DIR");
        // An unset variable and one set to an empty string are treated alike: both fall back to
        // the system's temporary folder.
        shots = env && *env ? fs::path(env) : fs::temp_directory_path();
    }

    // Runs the program once with the given script. The script file and the data folder both lie
    // under dir, so a test can look into dir / "data" after the program has ended and see what it
    // saved.
    Played play(const std::string& script) {
        rowfall::test::ProgramOptions options;
        options.dataDir = dir / "data";
        return rowfall::test::runProgram(dir / "script.txt", script, options);
    }

    // Builds the full path of one screenshot, so "1_title" becomes rowfall_e2e_1_title.png under
    // shots. The script and the checks after the run both take their paths from here, which keeps
    // the file written and the file looked for the same.
    [[nodiscard]] std::string shot(const char* step) const {
        return (shots / ("rowfall_e2e_" + std::string(step) + ".png")).string();
    }

    rowfall::test::TestFolder dir{"rowfall_e2e"};
    fs::path shots;
};

TEST_F(HomeToGame, TitleHomePlayFirePauseQuitHome) {
    // The steps depend on each other's order. The title card is checked after 10 and the home
    // screen after 110 more, 120 in all, which is what the other test waits in one step. The drag
    // must come before Escape, since the shot has to be in flight, with the round unfinished, when
    // the pause window opens.
    const std::string script =
        "wait 10\n"
        "expect scene == Main\n"
        "screenshot " +
        shot("1_title") +
        "\n"
        "wait 110\n"
        "expect scene == Launcher\n"
        "expect timeScale == 1\n"
        "screenshot " +
        shot("2_home") +
        "\n"
        "click PlayButton\n"
        "wait 40\n"
        "expect scene == Start\n"
        "expect game.stateName == RUNNING\n"
        "screenshot " +
        shot("3_game") +
        "\n"
        "drag 270 650 200 500 12\n"
        "wait 20\n"
        "expect game.isCurrentRoundFinished == false\n"
        "screenshot " +
        shot("4_fired") +
        "\n"
        "key Escape\n"
        "wait 20\n"
        "expect timeScale == 0\n"
        "expect game.stateName == PAUSE\n"
        "expect objects.Pause.open == true\n"
        "screenshot " +
        shot("5_paused") +
        "\n"
        "click PauseQuit\n"
        "wait 10\n"
        "expect scene == Launcher\n"
        "expect timeScale == 1\n"
        "screenshot " +
        shot("6_home_again") +
        "\n"
        "quit\n";
    const Played r = play(script);
    // A failed run stops the test here, with the program's output in the message, before missing
    // screenshots add failures of their own.
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* step : {"1_title", "2_home", "3_game", "4_fired", "5_paused", "6_home_again"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(fs::exists(shot(step)));
        // The size only rules out an empty or cut-off image; what the picture shows is left to
        // whoever looks at it.
        EXPECT_GT(fs::file_size(shot(step)), 1000u);
    }
    // Quitting a game in progress saved its board first.
    EXPECT_TRUE(fs::exists(dir / "data" / "GameSave"));
}

TEST_F(HomeToGame, ButtonsOfScreensStillToComeSayNotYetAndAVideoClosedEarlyBreaksNothing) {
    // Visits the calendar and the ball shop and returns from each, one by its button and one by
    // Escape, then closes the video window early. The last expectations require the home screen
    // with time running, so a window that left the game paused would be caught.
    const std::string script =
        "wait 120\n"
        "expect scene == Launcher\n"
        "click DailyButton\n"
        "wait 5\n"
        "expect scene == DailyChallenge\n"
        "click HomeButton\n"
        "wait 5\n"
        "expect scene == Launcher\n"
        "click ShopButton\n"
        "wait 10\n"
        "expect scene == ChangeBall\n"
        "key Escape\n"
        "wait 10\n"
        "expect scene == Launcher\n"
        "click FreeStarsButton\n"
        "wait 20\n"
        "expect objects.Ad Load.open == true\n"  // this seed's first free-stars load found no fill
        "wait 100\n"
        "expect objects.Sponsor Video.open == true\n"
        "expect objects.Ad Load.open == false\n"
        "key Escape\n"
        "wait 20\n"
        "expect objects.Sponsor Video.open == false\n"
        "expect scene == Launcher\n"
        "expect timeScale == 1\n"
        "quit\n";
    const Played r = play(script);
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
