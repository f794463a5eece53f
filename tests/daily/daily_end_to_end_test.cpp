// The daily challenge end to end: the real rowfall program, headless with a script, against the
// real level server on 127.0.0.1 serving a generated year. Home -> DAILY CHALLENGE -> today ->
// PLAY -> the game -> quit -> the calendar, with a screenshot at each step (kept in the folder
// named by ROWFALL_E2E_SHOTS, if set, for a look by eye).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/platform_test_support.h"
#include "common/program_runner.h"
#include "level_server.h"

namespace {

namespace fs = std::filesystem;

// Returns the command's exit status. Its output is appended to `output`, not assigned, so earlier
// text in that string is kept.
int run(const std::string& cmd, std::string* output = nullptr) {
    const auto result = rowfall::test::runShell(cmd);
    if (output) *output += result.output;
    return result.status;
}

TEST(DailyEndToEnd, HomeCalendarPlayGameQuitCalendarThroughTheRealProgramAndServer) {
    rf::test::TempDataFolder folder;
    // The levels lie outside the program's data folder, so the program can get the day only by
    // asking the server.
    const fs::path levels = folder.outside() / "levels";
    ASSERT_EQ(run(std::string(ROWFALL_LEVELS_BINARY) + " generate --year 2026 --out '" + levels.string() + "'"), 0);
    rowfall::LevelServer server(levels);
    // Port 0 lets the system pick a free port, and bind returns the one it got. Binding comes
    // before listening because the number is needed for the program's base URL.
    const std::optional<int> port = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    server.listenInBackground();

    const char* keep = std::getenv("ROWFALL_E2E_SHOTS");
    // An empty variable counts as unset, so the pictures then go to the temporary folder.
    const fs::path shots = keep && *keep ? fs::path(keep) : folder.outside() / "shots";
    fs::create_directories(shots);
    const auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\n"; };
    // Headless frames run as fast as they can while the request takes real time: `until` waits for it.
    const std::string script = "wait 150\n" + shot("1-home.png") +
                               "expect scene == Launcher\n"
                               "click DailyButton\n"
                               "wait 30\n" +
                               shot("2-calendar.png") +
                               "expect scene == DailyChallenge\n"
                               "expect calendar.selectedDate == 24122026\n"
                               "expect objects.PlayButton.interactable == true\n"
                               "click PlayButton\n"
                               "until 30 scene == Start\n"
                               "wait 5\n"
                               "expect game.daily.day == 24122026\n"
                               "expect game.daily.remainingRowCount == 30\n"
                               "expect objects.MaxScoreText.text == Remain Rows: 30\n"
                               "expect game.balls == 1\n"
                               "expect game.newBalls == 99\n" +
                               shot("3-game.png") +
                               "drag 540 1500 380 900 20\n"
                               "wait 400\n" +
                               shot("4-volley.png") +
                               "click PauseButton\n"
                               "wait 30\n" +
                               shot("5-pause.png") +
                               "click PauseQuit\n"
                               "wait 30\n"
                               "expect scene == DailyChallenge\n" +
                               shot("6-calendar-again.png") + "quit\n";
    const fs::path scriptFile = folder.outside() / "daily.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program opens the script.
    std::ofstream(scriptFile) << script;

    std::string output;
    // The variable is set for this one command only. The day and the seed are passed in as well,
    // so the run does not depend on the real date.
    const std::string cmd = "ROWFALL_DAILY_BASE_URL=http://127.0.0.1:" + std::to_string(*port) + "/dailychallenge " +
                            ROWFALL_BINARY +
                            " --headless --seed 5 --window 1080x1920 --today "
                            "24122026 --data-dir '" +
                            folder.root().string() + "' --script '" + scriptFile.string() + "'";
    // On a failure only the last 4,000 characters of the output are shown, which is where the
    // failing step is nearest.
    EXPECT_EQ(run(cmd, &output), 0) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    server.stop();

    // Quitting from the pause menu is neither a win nor a loss, so the day keeps status 1 from its
    // download.
    EXPECT_EQ(rf::files::readAllText("DailyChallengeHistory").value_or(""),
              R"({"days":[{"day":"24122026","status":1}]})");
    std::ifstream served(levels / "24122026");
    const std::string servedText((std::istreambuf_iterator<char>(served)), std::istreambuf_iterator<char>());
    // The texts are compared inside EXPECT_TRUE so that a mismatch does not print two whole
    // levels. A missing cache file is an empty optional and compares unequal.
    EXPECT_TRUE(rf::files::readAllText("24122026") == servedText) << "the cache holds the served text";
    EXPECT_FALSE(rf::files::exists("GameSave"));  // a daily game is never saved
    for (const char* name :
         {"1-home.png", "2-calendar.png", "3-game.png", "4-volley.png", "5-pause.png", "6-calendar-again.png"}) {
        // A missing picture counts as 0 bytes, because file_size would throw on it. The floor of
        // 1,000 bytes catches files that are present but practically empty.
        EXPECT_GT(fs::exists(shots / name) ? fs::file_size(shots / name) : 0, 1000u) << name;
    }
}

}  // namespace
