#pragma once
// Playing a replay back with no window, as fast as it goes: the function a verifying server calls
// (or runs as `rowfall --replay FILE --headless --verify LEVEL SCORE` in a child process). Bytes
// in, the game's end out. It builds a whole game engine: one playback at a time per process.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/replay_file.h"

namespace rowfall {

struct PlaybackResult {
    bool ok = false;
    std::string error;    // when not ok: the one line saying why the replay was refused
    ReplayInfo recorded;  // what the file says of itself
    // What the playback itself ended at.
    std::string mode;
    int level = 0;
    int score = 0;
    std::string result;  // "over", "won", "lost", or "cut" (frames ran out while it went on)
    int shots = 0;
    int remainingRows = 0;  // daily
    double seconds = 0.0;   // game time: the frames' time steps added up
    std::uint64_t frames = 0;
    bool budgetSpent = false;  // stopped by the frame budget before the last frame
    std::string hash;          // of the final state dump, as the golden run names a state
};

/// Plays the replay in `bytes` to its last frame, or until `frameBudget` frames have run.
[[nodiscard]] PlaybackResult playReplay(std::string_view bytes,
                                        std::uint64_t frameBudget = std::numeric_limits<std::uint64_t>::max());

/// The same for a replay already read.
[[nodiscard]] PlaybackResult playReplay(Replay replay,
                                        std::uint64_t frameBudget = std::numeric_limits<std::uint64_t>::max());

/// The one line `--replay FILE --headless` prints.
[[nodiscard]] std::string playbackLine(const PlaybackResult& result);

/// `rowfall --replay FILE --headless [--verify LEVEL SCORE]`: prints the line; the exit status.
[[nodiscard]] int runHeadlessPlayback(const std::string& file, const std::optional<std::pair<int, int>>& verify,
                                      bool dev);

}  // namespace rowfall
