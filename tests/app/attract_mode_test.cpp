// The home screen's demo, through the real program: left alone for 30 s the home screen plays a
// muted game with the bot, any input brings it back, and the player's files stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/program_runner.h"

namespace rowfall {
namespace {

using test::TestFolder;
namespace fs = std::filesystem;

std::map<std::string, std::string> filesOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files[fs::relative(e.path(), dir).string()] = s.str();
    }
    return files;
}

TEST(AttractMode, TheDemoPlaysMutedEndsOnAnyInputAndLeavesThePlayersFilesAlone) {
    TestFolder folder("attract_mode");
    const fs::path data = folder / "data";
    // A player with a game under way: a saved board, checkpoints and records.
    const auto played = test::runShell("{ " + std::string(ROWFALL_BINARY) + " --headless --data-dir '" + data.string() +
                                       "' --autoplay random --seed 2 --max-level 8 2>/dev/null; }");
    ASSERT_EQ(played.status, 0) << played.output;
    const auto before = filesOf(data);
    ASSERT_TRUE(before.count("GameSave") && before.count("Checkpoint") && before.count("settings.json"));

    test::ProgramOptions options;
    options.seed = 5;
    options.dataDir = data;
    const auto run = test::runProgram(folder / "demo.txt",
                                      "wait 200\n"
                                      "expect scene == Launcher\n"
                                      "expect audio.musicPlaying == true\n"
                                      "wait 1820\n"  // thirty seconds and a little more without input
                                      "expect scene == Start\n"
                                      "expect audio.SoundStatus == false\n"
                                      "expect audio.musicPlaying == false\n"
                                      "wait 1500\n"
                                      "expect game.currentLevel > 1\n"  // the bot plays
                                      "move 200 300\n"                  // any input ends the demo
                                      "wait 60\n"
                                      "expect scene == Launcher\n"
                                      "expect audio.musicPlaying == true\n"
                                      "wait 600\n"  // the home screen stays: the idle time starts again
                                      "expect scene == Launcher\n"
                                      "quit\n",
                                      options);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_EQ(filesOf(data), before);
}

}  // namespace
}  // namespace rowfall
