/*
 * Reads the step once a frame and recolours the pips to match, so step 3 lights indexes 0 to 2.
 */
#include "presentation/speed_steps.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/ui.h"

namespace rowfall {

void SpeedSteps::onAfterFrame() {
    const int step = currentStep ? currentStep() : 1;
    // With five pips a step of 7 becomes 5 and -1 becomes 0.
    shown_ = std::clamp(step, 0, static_cast<int>(pips.size()));
    for (std::size_t i = 0; i < pips.size(); ++i)
        if (rf::UiImage* pip = pips[i].get()) pip->color = static_cast<int>(i) < shown_ ? lit : unlit;
}

void SpeedSteps::report(rf::StateReport& r) const { r.object["speedStep"] = shown_; }

}  // namespace rowfall
