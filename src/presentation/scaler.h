#pragma once
// Scaler: the pulsing counter of a brick in danger. It starts switched off; the brick switches it on
// when it enters the danger area, and from then on the label alternates between its own size and
// 1.3 times that, changing on every 15th frame of the engine's frame counter, the first change
// enlarging it. Switched off again, the label goes back to its own size.
#include "platform/render/render.h"
#include "platform/scene/object.h"
#include "round/round_interfaces.h"

namespace rowfall {

class Scaler : public rf::Script<Scaler, DangerPulse> {
  public:
    static constexpr int kFramesPerChange = 15;
    static constexpr float kGrowth = 1.3f;

    /// The label that pulses: the one on this object or below it (found again in every copy).
    rf::Ref<rf::TextRenderer> text;
    /// The label's own size and the enlarged one, taken when the pulse first runs.
    float minSize = 0.0f;
    float maxSize = 0.0f;
    bool isChanged = false;

    /** creation: finds its label and switches itself off until a brick switches it on */
    void onCreate() override;
    /** the first frame it runs (so the first frame after it was switched on): takes the label's size */
    void onFirstFrame() override;
    /** every frame while on: on frames divisible by 15, flips between the two sizes */
    void onFrame() override;
    /** switched off: the label back to its own size */
    void onDisabled() override;
};

}  // namespace rowfall
