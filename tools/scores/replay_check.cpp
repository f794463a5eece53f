/*
 * Turns a replay file into one JSON line: a refusal with its reason, or the outcome of playing it
 * to the end. The checks run from cheap to costly: decoding first, then mode, day and level bytes,
 * and only then the playback. What the playback reports is sorted after that, and a game that
 * stops before a win or a loss is refused too.
 */
#include "replay_check.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/replay_playback.h"

namespace rowfall::scores {

std::string checkReplay(const std::string& replayBytes, const std::string& day, const std::string& levelBytes,
                        std::uint64_t maxFrames) {
    const auto refuse = [](const std::string& why, bool overBudget = false) {
        return nlohmann::json{{"ok", false}, {"reason", why}, {"overBudget", overBudget}}.dump();
    };
    ReadReplay read = decodeReplay(replayBytes);
    if (auto* why = std::get_if<std::string>(&read)) return refuse(*why);
    Replay replay = std::move(std::get<Replay>(read));
    // Copied out now because the replay is moved into playReplay below.
    const std::string version = replay.info.version;
    if (replay.start.mode != "daily") return refuse("the replay is not of a daily game");
    if (replay.start.day != day)
        return refuse("the replay is of the day " + replay.start.day.substr(0, 8) + ", not " + day);
    const auto level = replay.start.files.find(day);
    if (level == replay.start.files.end() || level->second != levelBytes)
        return refuse("the replay was not played on the level this server has for " + day);
    const PlaybackResult played = playReplay(std::move(replay), maxFrames);
    if (!played.ok) return refuse(played.error);
    // Only this refusal sets overBudget, so the reader of the line can tell a spent budget from
    // other refusals.
    if (played.budgetSpent) return refuse("the replay ran past the frame budget", true);
    if (played.result != "won" && played.result != "lost")
        return refuse("the replay ends before the game does (" + played.result + ")");
    // Seconds are rounded to the nearest millisecond, so 12.3456 becomes 12346.
    return nlohmann::json{{"ok", true},
                          {"version", version},
                          {"won", played.result == "won"},
                          {"shots", played.shots},
                          {"millis", std::int64_t(std::llround(played.seconds * 1000.0))},
                          {"remainingRows", played.remainingRows},
                          {"level", played.level},
                          {"score", played.score},
                          {"frames", played.frames},
                          {"hash", played.hash}}
        .dump();
}

}  // namespace rowfall::scores
