/*
 * Plays a recorded game again without a window and reports where it ended. Bytes or a file are
 * decoded first; a refused replay comes back as an error text, and a decoded one drives an App
 * frame by frame while a GameWatch looks at the game after each frame. The last reading, the
 * totals and a hash of the final state fill one PlaybackResult, which the command-line entry
 * prints and can compare with an expected level and score.
 */
#include "app/replay_playback.h"

#include <cstdio>
#include <memory>

#include "app/app.h"
#include "app/game_watch.h"
#include "app/state_dump.h"
#include "platform/log/log.h"

namespace rowfall {

PlaybackResult playReplay(std::string_view bytes, std::uint64_t frameBudget) {
    ReadReplay read = decodeReplay(bytes);
    if (auto* why = std::get_if<std::string>(&read)) {
        PlaybackResult out;
        out.error = *why;
        return out;
    }
    return playReplay(std::move(std::get<Replay>(read)), frameBudget);
}

PlaybackResult playReplay(Replay decoded, std::uint64_t frameBudget) {
    PlaybackResult out;
    // The App shares this replay while the loop below still reads its time steps, so it is const
    // and held by both.
    auto replay = std::make_shared<const Replay>(std::move(decoded));
    out.recorded = replay->info;
    out.mode = replay->start.mode;
    AppOptions options;
    options.headless = true;
    options.seed = replay->start.seed;
    App app(options, replay);
    app.startPlayback();
    GameWatch watch;
    // The budget is tested first, so a budget of 0 runs no frame, and the App is not asked for one
    // frame more than allowed.
    while (out.frames < frameBudget && app.playbackFrame()) {
        ++out.frames;
        // The count has already gone up, so the first frame adds delta[0].
        out.seconds += replay->frames.delta[out.frames - 1];
        watch.afterFrame();
    }
    out.budgetSpent = out.frames < replay->frames.size();
    const GameReading& r = watch.reading();
    out.level = r.level;
    out.score = r.score;
    out.remainingRows = r.remainingRows;
    out.shots = watch.shots();
    out.result = watch.result();
    // Taken before quit(), so the hash is of the state the last frame left.
    out.hash = hashText(stateHash(stateDumpText(app.dumpState())));
    out.ok = true;
    app.quit();
    return out;
}

std::string playbackLine(const PlaybackResult& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    std::string line = "rowfall replay: version " + r.recorded.version + ", " + r.mode;
    if (!r.recorded.day.empty()) line += " " + r.recorded.day;
    line += ", level " + std::to_string(r.level) + ", score " + std::to_string(r.score) + ", " + r.result;
    if (r.mode == "daily") line += ", " + std::to_string(r.remainingRows) + " rows to come";
    line += ", " + std::to_string(r.shots) + " shots, " + std::to_string(r.frames) + " frames, " + seconds +
            " s, hash " + r.hash;
    return line;
}

int runHeadlessPlayback(const std::string& file, const std::optional<std::pair<int, int>>& verify, bool dev) {
    if (dev) rf::log::setEnabled(true);
    ReadReplay read = loadReplayFile(file);
    if (auto* why = std::get_if<std::string>(&read)) {
        std::fprintf(stderr, "rowfall: replay %s: %s\n", echoInput(file).c_str(), why->c_str());
        return 1;
    }
    const PlaybackResult result = playReplay(std::move(std::get<Replay>(read)));
    if (!result.ok) {
        std::fprintf(stderr, "rowfall: replay %s: %s\n", echoInput(file).c_str(), result.error.c_str());
        return 1;
    }
    std::printf("%s\n", playbackLine(result).c_str());
    // The line is already printed, so a mismatch still shows what the replay came to; only the
    // exit status changes.
    if (verify && (result.level != verify->first || result.score != verify->second)) {
        std::fprintf(stderr, "rowfall: replay %s ends at level %d, score %d, not level %d, score %d\n",
                     echoInput(file).c_str(), result.level, result.score, verify->first, verify->second);
        return 1;
    }
    return 0;
}

}  // namespace rowfall
