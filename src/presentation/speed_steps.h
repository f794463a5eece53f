#pragma once
// SpeedSteps: the speed-up tab's feedback, one pip per step of ball speed, lit up to the current
// step. The scene says how to read the step (1 at the start of every round) and which pips to light.
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {
class UiImage;
}

namespace rowfall {

class SpeedSteps : public rf::Script<SpeedSteps> {
  public:
    /// The current step, from 1 (set in the scene); without it the first pip alone is lit.
    std::function<int()> currentStep;
    /// The pips, slowest first (set in the scene).
    std::vector<rf::Ref<rf::UiImage>> pips;
    rf::Color lit{};
    rf::Color unlit{};

    /** after every frame's updates (a press of the tab included): lights the pips up to the current step */
    void onAfterFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    int shown_ = 0;
};

}  // namespace rowfall
