// A windowed start on a machine without a usable sound device: the sound library's own error lines
// go into the game's log, and the player sees one plain line from the game.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/program_runner.h"
#include "platform/audio/audio.h"

namespace {

TEST(NoSoundDevice, OnePlainLineAndNoneOfTheLibrarysOwn) {
    rowfall::test::TestFolder folder("rowfall_nosound");
    rowfall::test::ProgramOptions options;
    options.dataDir = folder / "data";
    // A real window on SDL's dummy video driver, and ALSA asked for a card that is not there, so
    // the same happens on a machine with a sound card.
    options.environment = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=hw:97";
    options.windowed = true;
    const auto run = rowfall::test::runProgram(folder / "s.txt", "wait 5\nquit\n", options);
    ASSERT_EQ(run.status, 0) << run.output;
    int plain = 0;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("ALSA lib", 0), std::string::npos) << line;
        // The plain line says it all: no warning or error about the sound beside it.
        const bool loud = line.find("[warning]") != std::string::npos || line.find("[error]") != std::string::npos;
        EXPECT_FALSE(loud && line.find("audio") != std::string::npos) << line;
        plain += line == rf::kNoSoundDeviceLine ? 1 : 0;
    }
    EXPECT_EQ(plain, 1) << run.output;
}

}  // namespace
