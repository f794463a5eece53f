// rowfall: the game's entry point. See the README for the options and the script format.
#include <variant>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    auto parsed = rowfall::parseOptions(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    auto& options = std::get<rowfall::AppOptions>(parsed);
    if (!options.exportSoundsDir.empty()) return rowfall::exportSounds(options.exportSoundsDir);
    rowfall::App app(std::move(options));
    return app.run();
}
