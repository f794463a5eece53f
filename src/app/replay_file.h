#pragma once
// A recorded game as a file (".rowfall-replay"), see docs/replays.md for the layout:
//
//   "RFREPLAY" | format (u32) | info length (u32) | info JSON | packed body (zlib)
//   body:  start length (u32) | start JSON | frame count (varint) | frames | video events
//
// The info is small and unpacked, so a list of replays reads only that. The start holds what the
// game began from (seed, mode, day, the files of the data folder it read, the clock and the input
// as the first frame found them); each frame its time step and the input changes the engine got.
// A replay is outside input: every reader below refuses a damaged, cut, foreign or hostile file
// with one line naming what is wrong (and the frame, for a bad frame), never more.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ads/replayed_network.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"

namespace rowfall {

/// Files bigger than this are refused before anything is read.
inline constexpr std::size_t kMaxReplayFileBytes = std::size_t{64} * 1024 * 1024;
/// The most a body may unpack to (a game of many hours is a few MB).
inline constexpr std::size_t kMaxReplayBodyBytes = std::size_t{256} * 1024 * 1024;
/// A file a replay starts from (a save, a level) may be at most this.
inline constexpr std::size_t kMaxReplayStartFileBytes = std::size_t{2} * 1024 * 1024;
/// A frame's time step may be at most this (the window clamps its own to 0.1 s).
inline constexpr float kMaxReplayFrameSeconds = 1.0f;
/// The layout's own number; a new layout gets a new one.
inline constexpr std::uint32_t kReplayFormat = 1;
inline constexpr std::string_view kReplayExtension = ".rowfall-replay";

/// What a list of replays shows, and what playing one back must end at.
struct ReplayInfo {
    std::string version;  // the game that recorded it
    std::string mode;     // "normal" or "daily"
    std::string day;      // the daily level's day key; empty in a normal game
    std::string played;   // when the game began, local time "2026-12-25 14:03"
    int level = 0;
    int score = 0;
    std::string result;        // "over", "won", "lost", "left", or "cut" (the game was still going)
    int shots = 0;             // volleys fired
    int remainingRows = 0;     // daily: rows still to come in
    std::uint64_t frames = 0;  // frames recorded
    double seconds = 0.0;      // the frames' time steps added up
    std::string finalHash;     // the final state's hash when the recording ended ("0x..."), or empty
};

/// A change the window made to the program besides input.
struct FrameEvent {
    enum class Kind : std::uint8_t { Input, Pause, Resume };
    Kind kind = Kind::Input;
    rf::InputEvent input;
    bool operator==(const FrameEvent&) const = default;
};

/// What the game began from.
struct ReplayStart {
    std::uint64_t seed = 0;  // the run's seed (--seed), for the record
    std::string random;      // the random generator's whole state as the game began
    std::string mode = "normal";
    std::string day;    // daily: the day key of the level
    std::string today;  // the date the game took as today (ddMMyyyy)
    /// The files of the data folder as the game found them, by name: settings.json, GameSave,
    /// Checkpoint, BallStock, DailyChallengeHistory and, in a daily game, the level's own file.
    std::map<std::string, std::string> files;
    rf::Engine::ClockState clock;
    rf::Input::State input;
    /// The video slots' ad states when the game began, in slot order ("Loaded", "Loading", ...).
    std::vector<std::string> adStates;
    float videoSeconds = 5.0f;  // the length of the network's videos
};

/// The frames, flat: frame i has time step delta[i] and the events firstEvent[i] .. firstEvent[i+1].
struct ReplayFrames {
    std::vector<float> delta;
    std::vector<std::uint32_t> firstEvent{0};
    std::vector<FrameEvent> events;

    [[nodiscard]] std::size_t size() const { return delta.size(); }
    void add(float dt, const std::vector<FrameEvent>& frameEvents);
    /// Keeps the first `count` frames (and the video events raised in them, see Replay::cut).
    void truncate(std::size_t count);
};

struct Replay {
    ReplayInfo info;
    ReplayStart start;
    ReplayFrames frames;
    std::vector<rf::ads::ScheduledAdEvent> adEvents;  // in the order raised, frames ascending

    /// Keeps the first `count` frames and what happened in them.
    void cut(std::size_t count);
};

/// The whole file.
[[nodiscard]] std::string encodeReplay(const Replay& replay);

/// The file of one game again and again as it grows (the recorder keeps it after every round):
/// only the frames added since the last encode are packed, so the hundredth round of a long game
/// costs what the first did. Each replay given must begin with the frames of the one before (a
/// replay cut shorter is packed again from its first frame); a new game needs a new encoder.
class ReplayEncoder {
  public:
    ReplayEncoder();
    ~ReplayEncoder();
    ReplayEncoder(ReplayEncoder&&) noexcept;
    ReplayEncoder& operator=(ReplayEncoder&&) noexcept;

    /// The whole file, as encodeReplay writes it.
    [[nodiscard]] std::string encode(const Replay& replay);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

/// A replay read from bytes, or the one line that says why not ("recorded by Rowfall 0.2; this is
/// Rowfall 0.1", "frame 812: a time step of -1 s").
using ReadReplay = std::variant<Replay, std::string>;
[[nodiscard]] ReadReplay decodeReplay(std::string_view bytes);
/// Reads and decodes a file, refusing one above kMaxReplayFileBytes before reading it.
[[nodiscard]] ReadReplay loadReplayFile(const std::filesystem::path& path);
/// Only the info of a file (a list shows it), or the reason it cannot be read.
[[nodiscard]] std::variant<ReplayInfo, std::string> loadReplayInfo(const std::filesystem::path& path);

/// Names a start's file may have: the game's own files and day keys. Anything else is refused.
[[nodiscard]] bool isReplayStartFileName(std::string_view name);

}  // namespace rowfall
