// Two games in one process: each app keeps its game in a run of its own (rf::Run: its engine, its
// random numbers, its data folder, the mode, the game manager, the services), so two apps on two
// threads play side by side, and each game ends exactly as it does when played alone. The thread
// sanitizer build runs this too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/state_dump.h"
#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    std::uint64_t seed;
    std::vector<std::pair<int, int>> aims;  // where each drag from the launch area ends, window pixels
};

// Two different games: a mix-up of their state would change both ends.
const Game kGames[] = {
    {11, {{180, 480}, {380, 470}, {120, 560}, {300, 420}}},
    {29, {{420, 560}, {90, 600}, {240, 450}, {350, 500}}},
};

class Folder {
  public:
    Folder() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("rowfall-two-runs-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Plays `game` through the real app, headless, in a data folder of its own; the final state dump.
std::string play(const Game& game, const fs::path& folder, const std::string& name) {
    const fs::path dump = folder / (name + ".json");
    std::string script = "wait 120\nexpect scene == Launcher\nclick PlayButton\nwait 40\nexpect scene == Start\n";
    for (const auto& [x, y] : game.aims)
        script += "drag 270 650 " + std::to_string(x) + " " + std::to_string(y) + " 12\nwait 400\n";
    script += "dump " + dump.string() + "\nquit\n";
    const fs::path scriptFile = folder / (name + ".txt");
    std::ofstream(scriptFile) << script;

    rowfall::AppOptions options;
    options.headless = true;
    options.seed = game.seed;
    options.dataDir = (folder / (name + "-data")).string();
    options.script = scriptFile.string();
    rowfall::App app(options);
    if (app.run() != 0) return {};
    return readText(dump);
}

TEST(TwoRuns, TwoGamesOnTwoThreadsEachEndAsWhenPlayedAlone) {
    Folder folder;
    const bool logging = rf::log::enabled();
    rf::log::setEnabled(false);  // four whole games' diagnostics say nothing here
    std::string alone[2];
    for (int i = 0; i < 2; ++i) {
        alone[i] = play(kGames[i], folder.path(), "alone" + std::to_string(i));
        ASSERT_FALSE(alone[i].empty()) << "game " << i << " did not finish alone";
        EXPECT_GE(nlohmann::json::parse(alone[i])["game"]["currentLevel"].get<int>(), 3) << "game " << i;
    }
    ASSERT_NE(rowfall::stateHash(alone[0]), rowfall::stateHash(alone[1])) << "the two games must differ";

    std::string sideBySide[2];
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([i, &folder, &sideBySide, &ready] {
            // Both start together, so their frames interleave.
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            sideBySide[i] = play(kGames[i], folder.path(), "side" + std::to_string(i));
        });
    for (std::thread& t : threads) t.join();
    rf::log::setEnabled(logging);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        ASSERT_FALSE(sideBySide[i].empty());
        EXPECT_EQ(rowfall::stateHash(sideBySide[i]), rowfall::stateHash(alone[i]));
    }
}

}  // namespace
