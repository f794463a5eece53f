#pragma once
// RingAnimation: a breathing scale. Every frame the x scale moves by `offset` (0.01), kept between
// `min` and `max`, and the direction turns on every 50th frame of the engine's frame counter; the
// object takes the new value on x and y, with z at 1.
#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rowfall {

class RingAnimation : public rf::Script<RingAnimation> {
  public:
    static constexpr int kFramesPerTurn = 50;

    float min = 0.9f;
    float max = 1.3f;

    /** first frame: takes the object's scale and starts growing */
    void onFirstFrame() override;
    /** every frame: one step, clamped; on frames divisible by 50 the next step turns round */
    void onFrame() override;

  private:
    rf::Vec3 newScale{1.0f, 1.0f, 1.0f};
    float newValue = 1.0f;
    float offset = 0.01f;
};

}  // namespace rowfall
