// The --dev log of a start lists where the start went, in the order the program passed each point,
// on one line that the start-up benchmark reads; and in a window the sound device opens only once
// the window's video is up (its driver probing would otherwise hold SDL's start-up lock).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/program_runner.h"

namespace {

using StartMarks = std::vector<std::pair<std::string, double>>;

/// The marks of the "start-up, ms since the start: a 1.0, b 2.5" line in `log`, in their order.
StartMarks startupLogMarks(const std::string& log) {
    const std::string head = "start-up, ms since the start: ";
    StartMarks marks;
    const std::size_t at = log.find(head);
    if (at == std::string::npos) return marks;
    std::string rest = log.substr(at + head.size(), log.find('\n', at) - at - head.size());
    while (!rest.empty()) {
        const std::size_t comma = rest.find(", ");
        const std::string item = rest.substr(0, comma);
        const std::size_t space = item.rfind(' ');
        if (space != std::string::npos) marks.emplace_back(item.substr(0, space), std::atof(item.c_str() + space + 1));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
    }
    return marks;
}

std::vector<std::string> startupStepNames(const StartMarks& marks, const std::vector<std::string>& among) {
    std::vector<std::string> names;
    for (const auto& [name, ms] : marks)
        if (std::find(among.begin(), among.end(), name) != among.end()) names.push_back(name);
    return names;
}

TEST(StartupLog, ListsTheStartsStepsInOrderWindowedAndHeadless) {
    const std::vector<std::string> windowSteps{"engine", "video",     "window", "renderer", "gamepads",
                                               "scene",  "frame run", "drawn",  "shown"};
    struct Case {
        bool windowed;
        std::vector<std::string> steps;
    };
    for (const Case& c : {Case{true, windowSteps}, Case{false, {"engine", "scene", "frame run"}}}) {
        SCOPED_TRACE(c.windowed ? "windowed" : "headless");
        rowfall::test::TestFolder folder("rowfall_startlog");
        rowfall::test::ProgramOptions options;
        options.dataDir = folder / "data";
        options.scene = "Launcher";
        options.extra = "--dev";
        options.windowed = c.windowed;
        options.environment = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
        const auto run = rowfall::test::runProgram(folder / "s.txt", "wait 3\nquit\n", options);
        ASSERT_EQ(run.status, 0) << run.output;
        const StartMarks marks = startupLogMarks(run.output);
        // Every step once, in the order the start passes them, on a clock that never runs back.
        EXPECT_EQ(startupStepNames(marks, windowSteps), c.steps) << run.output;
        for (std::size_t i = 1; i < marks.size(); ++i) EXPECT_GE(marks[i].second, marks[i - 1].second) << run.output;
        // The sound device (dummy: it opens at once) waits for the window; listed only if it opened
        // before the first frame was shown.
        const auto sound =
            std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.first == "sound device"; });
        const auto gamepads =
            std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.first == "gamepads"; });
        if (c.windowed && sound != marks.end() && gamepads != marks.end()) {
            EXPECT_GE(sound->second, gamepads->second);
        }
        if (!c.windowed) {
            EXPECT_EQ(sound, marks.end()) << "headless runs open no sound device";
        }
        // The line the start-up benchmark times the window by follows it.
        EXPECT_NE(run.output.find(c.windowed ? "first frame shown " : "first frame run "), std::string::npos);
    }
}

}  // namespace
