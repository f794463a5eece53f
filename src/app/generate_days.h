#pragma once
// `rowfall --generate-days`: writes the daily levels of 2020 into "days/" of the data folder.
#include "app/options.h"

namespace rowfall {

/// Runs the level generator on the options' data folder; returns the program's exit status.
int generateDays(const AppOptions& options);

}  // namespace rowfall
