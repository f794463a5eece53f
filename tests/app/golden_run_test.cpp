// One fixed, seeded game through the real program: the title card, the home screen, a game of
// twenty shots with the speed-up and a pause, then the final state dump. The dump's hash is written
// here, so any change of behaviour shows up as a changed hash. A change made on purpose (a new dump
// field, a new rule) updates kGoldenHash in the same commit and says why in the commit message;
// the failure prints the new hash and keeps the dump for a look.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/state_dump.h"
#include "common/program_runner.h"

namespace {

constexpr std::uint64_t kGoldenSeed = 11;
constexpr std::uint64_t kGoldenHash = 0x55720f5a10462939ull;

struct GoldenAim {
    int x, y;  // where the drag from the launch area ends, window pixels
};

// Twenty shots fanned left and right; the waits leave time for most volleys to come home, so a
// few shots land while a round is still running and are refused, as a player's would be.
constexpr GoldenAim kGoldenAims[] = {{180, 480}, {380, 470}, {120, 560}, {300, 420}, {90, 600},  {420, 560}, {240, 450},
                                     {150, 520}, {350, 500}, {200, 430}, {460, 610}, {60, 640},  {310, 440}, {260, 470},
                                     {130, 530}, {400, 520}, {220, 410}, {330, 490}, {170, 580}, {280, 450}};

std::string goldenScript(const std::filesystem::path& dump) {
    std::string s = "wait 120\nexpect scene == Launcher\nclick PlayButton\nwait 40\nexpect scene == Start\n";
    for (int i = 0; i < int(std::size(kGoldenAims)); ++i) {
        s += "drag 270 650 " + std::to_string(kGoldenAims[i].x) + " " + std::to_string(kGoldenAims[i].y) + " 12\n";
        if (i == 4 || i == 11) s += "wait 60\nclick Accelerator\n";
        s += i % 3 ? "wait 300\n" : "wait 450\n";
        if (i == 8) s += "key Escape\nwait 10\nclick PauseResume\nwait 10\n";
    }
    s += "dump " + dump.string() + "\nquit\n";
    return s;
}

std::string hex(std::uint64_t v) { return rowfall::hashText(v); }

TEST(GoldenRun, TheSeededGameEndsInTheRecordedState) {
    rowfall::test::TestFolder folder("rowfall_golden");
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        const auto dump = folder / ("state" + std::to_string(run) + ".json");
        rowfall::test::ProgramOptions options;
        options.seed = kGoldenSeed;
        options.dataDir = folder / ("data" + std::to_string(run));
        const auto result = rowfall::test::runProgram(folder / "golden.txt", goldenScript(dump), options);
        ASSERT_EQ(result.status, 0) << result.output;
        dumps[run] = rowfall::test::readText(dump);
        ASSERT_FALSE(dumps[run].empty());
    }
    // Two runs differing is a determinism fault, not a change of behaviour.
    ASSERT_EQ(dumps[0], dumps[1]) << "the same seed and script gave two different games";

    const auto game = nlohmann::json::parse(dumps[0])["game"];
    EXPECT_GT(game["currentLevel"].get<int>(), 10) << "the script no longer plays a long game";

    const std::uint64_t hash = rowfall::stateHash(dumps[0]);
    if (hash != kGoldenHash) {
        const auto kept = std::filesystem::temp_directory_path() /
                          ("rowfall_golden_" + std::to_string(::getpid()) + "_" + hex(hash) + ".json");
        std::error_code ec;
        std::filesystem::copy_file(folder / "state0.json", kept, std::filesystem::copy_options::overwrite_existing, ec);
        ADD_FAILURE() << "the seeded game ended in a different state: hash " << hex(hash) << ", recorded "
                      << hex(kGoldenHash) << ". If the change is on purpose, set kGoldenHash to " << hex(hash)
                      << " and say why in the commit message. The dump is kept in " << kept.string();
    }
}

}  // namespace
