#pragma once
// Runs games of the real game program, `rowfall --headless --autoplay ...`, one process per game,
// on J at a time, each in a data folder of its own, and hands back each game's row as it ends.
// A process per game keeps the games apart (the game keeps some of a run's state in statics) and
// lets every core play.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/game_table.h"

namespace rowfall::sim {

struct RunConfig {
    std::filesystem::path program;  // the rowfall program
    int games = 0;
    std::string strategy = "greedy";
    std::uint64_t firstSeed = 1;
    int jobs = 1;
    std::string mode = "normal";      // normal or daily
    std::vector<std::string> days;    // daily: the day keys, game i plays days[i % size]
    std::filesystem::path levelsDir;  // daily: where the day files are
    int maxLevel = 0;
    int aims = 0;  // 0: the program's default
    bool boosters = false;
    std::string continueWith = "none";
    std::filesystem::path startBoard;  // normal mode: every game goes on from this saved board
    std::filesystem::path workDir;     // scratch folders of the running games
};

struct RunCounts {
    int done = 0;    // games whose row was handed over
    int failed = 0;  // processes that ended without a report
    bool stopped = false;
};

/// A new folder for the running games' data folders: in /dev/shm when this process may write there
/// (memory: the games' folders and files are made and removed without waiting for a disk that every
/// game, and everyone else on the machine, shares), else `fallback`.
[[nodiscard]] std::filesystem::path makeWorkDir(const std::filesystem::path& fallback);

/// The day files of a folder (names that are real days as ddMMyyyy), in calendar order.
[[nodiscard]] std::vector<std::string> dayFiles(const std::filesystem::path& folder);

/// Plays config.games games; `onGame` gets each row when its game ends (in the order they end),
/// `onProgress` after each. Returns early, killing the running games, once `stop` is set.
RunCounts runGames(const RunConfig& config, const std::atomic<bool>& stop,
                   const std::function<void(const GameRow&)>& onGame,
                   const std::function<void(const RunCounts&)>& onProgress);

}  // namespace rowfall::sim
