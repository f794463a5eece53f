#pragma once
// The replays kept in the data folder, under "replays/": the last kReplaysKept games, each in a
// file named by when it began ("20261225-140312-normal.rowfall-replay"), and the best game of each
// mode ("best-normal.rowfall-replay", "best-daily.rowfall-replay"), kept when it scores more than
// the one before. Every write is atomic, like every save of the game.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/replay_file.h"

namespace rowfall {

inline constexpr int kReplaysKept = 20;
inline constexpr const char* kReplaysFolder = "replays";

struct ShelvedReplay {
    std::filesystem::path path;
    ReplayInfo info;
    bool best = false;  // one of the best-<mode> files
};

class ReplayShelf {
  public:
    /// Writes the replay file `bytes` (of the game `info` tells) under `name` (a name from
    /// fileNameFor) in the data folder's replays/, then drops the oldest beyond kReplaysKept. With
    /// `finished`, it also becomes the mode's best if it scored more. False (and a log line) if it
    /// could not be written.
    static bool keep(const std::string& name, const std::string& bytes, const ReplayInfo& info, bool finished);
    /// Writes a newer version of a replay that keep() already wrote, on the writer thread, so a
    /// round's end does not wait for the disk. A failure is logged there.
    static void keepLater(const std::string& name, std::string bytes);
    /// "20261225-140312-normal.rowfall-replay" for a game of `mode` that began now; a number is
    /// added if a file of that name exists.
    [[nodiscard]] static std::string fileNameFor(const std::string& mode);
    /// The kept replays, newest first, the best ones last; unreadable files are left out.
    [[nodiscard]] static std::vector<ShelvedReplay> list();
    /// The name a shared replay gets: "rowfall-<mode>-<date>-<level>.rowfall-replay".
    [[nodiscard]] static std::string shareName(const ReplayInfo& info);
    /// Copies the `n`-th replay of list() (1-based) into `dir` under its share name. The written
    /// path, or nullopt with `error` set.
    [[nodiscard]] static std::optional<std::filesystem::path> exportTo(int n, const std::filesystem::path& dir,
                                                                       std::string& error);
};

struct AppOptions;
/// `rowfall --export-replay N DIR`: prints where the file went; the exit status.
[[nodiscard]] int exportReplay(const AppOptions& options);

}  // namespace rowfall
