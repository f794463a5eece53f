// rowfall: the game's entry point. See the README for the options and the script format.
#include <cstdio>
#include <exception>
#include <memory>
#include <variant>

#include "app/app.h"
#include "app/generate_days.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/replay_playback.h"
#include "app/replay_shelf.h"

namespace {

int runGame(int argc, char** argv) {
    auto parsed = rowfall::parseOptions(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    if (!std::get<rowfall::AppOptions>(parsed).exportSoundsDir.empty())
        return rowfall::exportSounds(std::get<rowfall::AppOptions>(parsed).exportSoundsDir);
    if (!std::get<rowfall::AppOptions>(parsed).exportIconsDir.empty())
        return rowfall::exportIcons(std::get<rowfall::AppOptions>(parsed).exportIconsDir);
    if (std::get<rowfall::AppOptions>(parsed).generateDays)
        return rowfall::generateDays(std::get<rowfall::AppOptions>(parsed));
    rowfall::AppOptions& options = std::get<rowfall::AppOptions>(parsed);
    if (options.exportReplay) return rowfall::exportReplay(options);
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
