// rowfall: the game's entry point. See the README for the options and the script format.
#include <cstdio>
#include <exception>
#include <variant>

#include "app/app.h"
#include "app/generate_days.h"
#include "app/icon.h"
#include "app/options.h"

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
