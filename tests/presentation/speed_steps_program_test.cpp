// The speed-up tab shows the step it has reached: one pip at the start of a volley, one more a
// press, all three at the fastest, and back to one for the next round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/program_runner.h"

namespace {

TEST(SpeedUpTab, ItsPipsShowTheSpeedStep) {
    rowfall::test::TestFolder folder("rowfall_speed");
    rowfall::test::ProgramOptions options;
    options.dataDir = folder / "data";
    options.scene = "Start";
    // A saved game of 150 balls under a row of strong bricks: the volley takes six seconds to leave.
    std::string cells;
    for (int c = 0; c < 8; ++c)
        cells += std::string(c ? "," : "") + R"({"entity":"Target","type":"Square","score":900,"row":8,"column":)" +
                 std::to_string(c) + "}";
    std::filesystem::create_directories(options.dataDir);
    std::ofstream(options.dataDir / "GameSave")
        << R"({"ballCount":150,"level":40,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[)" << cells << "]}";
    const auto run = rowfall::test::runProgram(folder / "s.txt",
                                               "wait 30\n"
                                               "drag 270 650 250 300 10\n"
                                               "wait 170\n"  // the tab slides in from two seconds on
                                               "expect objects.Accelerator.speedStep == 1\n"
                                               "click Accelerator\n"
                                               "expect objects.Accelerator.speedStep == 2\n"
                                               "expect game.constantSpeed == 25\n"
                                               "click Accelerator\n"
                                               "click Accelerator\n"
                                               "expect objects.Accelerator.speedStep == 3\n"
                                               "expect game.constantSpeed == 35\n"
                                               "wait 3000\n"
                                               "expect game.isCurrentRoundFinished == true\n"
                                               "expect objects.Accelerator.speedStep == 1\n",
                                               options);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
