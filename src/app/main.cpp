// rowfall: the game's entry point. See the README for the options and the script format.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <variant>

#include "app/app.h"
#include "app/generate_days.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/replay_playback.h"
#include "app/replay_shelf.h"
#include "platform/net/http.h"
#include "platform/store/files.h"

namespace {

/// `--replay URL` (a leaderboard entry's replay): fetched into a temporary file first, which goes
/// with the returned holder. Nothing, with one line on stderr, if it cannot be had.
struct FetchedReplay {
    std::filesystem::path path;
    ~FetchedReplay() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
};

bool fetchReplay(std::string& replay, FetchedReplay& holder) {
    if (replay.rfind("http://", 0) != 0 && replay.rfind("https://", 0) != 0) return true;
    rf::net::HttpOptions options;
    options.maxBodyBytes = rowfall::kMaxReplayFileBytes;
    auto request = rf::net::HttpRequest::get(replay, options);
    while (!request->done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const rf::net::HttpResult& r = request->result();
    if (!r.ok) {
        std::fprintf(stderr, "rowfall: replay %s: %s\n", rowfall::echoInput(replay).c_str(), r.error.c_str());
        return false;
    }
    holder.path = std::filesystem::temp_directory_path() /
                  ("rowfall-fetched-" + std::to_string(::getpid()) + std::string(rowfall::kReplayExtension));
    std::string error;
    if (!rf::files::writeFileAtomically(holder.path, r.body, error)) {
        std::fprintf(stderr, "rowfall: replay %s: %s\n", rowfall::echoInput(replay).c_str(), error.c_str());
        holder.path.clear();
        return false;
    }
    replay = holder.path.string();
    return true;
}

int runGame(int argc, char** argv) {
    auto parsed = rowfall::parseOptions(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    // While this is the only thread: the preparation changes the environment.
    if (!std::get<rowfall::AppOptions>(parsed).headless) rf::prepareProcessForSdlWindow();
    if (!std::get<rowfall::AppOptions>(parsed).exportSoundsDir.empty())
        return rowfall::exportSounds(std::get<rowfall::AppOptions>(parsed).exportSoundsDir);
    if (!std::get<rowfall::AppOptions>(parsed).exportIconsDir.empty())
        return rowfall::exportIcons(std::get<rowfall::AppOptions>(parsed).exportIconsDir);
    if (std::get<rowfall::AppOptions>(parsed).generateDays)
        return rowfall::generateDays(std::get<rowfall::AppOptions>(parsed));
    rowfall::AppOptions& options = std::get<rowfall::AppOptions>(parsed);
    if (options.exportReplay) return rowfall::exportReplay(options);
    FetchedReplay fetched;
    if (!options.replay.empty() && !fetchReplay(options.replay, fetched)) return 1;
    if (!options.replay.empty()) {
        if (options.headless && options.script.empty())
            return rowfall::runHeadlessPlayback(options.replay, options.verify, options.dev);
        rowfall::ReadReplay read = rowfall::loadReplayFile(options.replay);
        if (auto* why = std::get_if<std::string>(&read)) {
            std::fprintf(stderr, "rowfall: replay %s: %s\n", rowfall::echoInput(options.replay).c_str(), why->c_str());
            return 1;
        }
        auto replay = std::make_shared<const rowfall::Replay>(std::move(std::get<rowfall::Replay>(read)));
        rowfall::App app(options, replay);
        return app.run();
    }
    rowfall::App app(std::get<rowfall::AppOptions>(std::move(parsed)));
    return app.run();
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing should get this far; if something does, the player gets one line saying what
    // instead of an abort with no explanation.
    try {
        return runGame(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rowfall: stopped by an unexpected error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "rowfall: stopped by an unexpected error\n");
    }
    return 1;
}
