/*
 * Sets the data folder and the shared random generator's seed, then runs the level generator and
 * turns its success into an exit status.
 */
#include "app/generate_days.h"

#include <cstdio>

#include "daily/daily_challenge_generator.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

namespace rowfall {

int generateDays(const AppOptions& options) {
    rf::files::setRoot(options.dataDir.empty() ? rf::files::defaultRoot() : std::filesystem::path(options.dataDir));
    // Tests whether a seed was given, not its value, so a seed of 0 still counts.
    rf::rng().seed(options.seed ? *options.seed : rf::Random::entropySeed());
    // One line per random draw would bury the result; --dev still shows them.
    rf::log::setEnabled(options.dev);
    DailyChallengeGenerator generator;
    const bool ok = generator.GenerateAll();
    const std::string folder = (rf::files::root() / DailyChallengeGenerator::kDaysFolder).string();
    if (!ok) {
        std::fprintf(stderr, "rowfall: could not write every daily level into %s\n", folder.c_str());
        return 1;
    }
    // Goes to stdout, apart from the failure line on stderr.
    std::printf("rowfall: wrote the 366 daily levels of 2020 into %s\n", folder.c_str());
    return 0;
}

}  // namespace rowfall
