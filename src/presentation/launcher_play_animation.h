#pragma once
// LauncherPlayAnimation: a slow endless pulse of its own object's scale for the home screen (the
// play button): up to 1.3 in 2 s, down to 1.1 in 2 s, linear, each half starting the other when done.
#include "platform/scene/object.h"

namespace rowfall {

class LauncherPlayAnimation : public rf::Script<LauncherPlayAnimation> {
  public:
    static constexpr float kUpScale = 1.3f;
    static constexpr float kDownScale = 1.1f;
    static constexpr float kSeconds = 2.0f;

    /** first frame: starts the pulse with ScaleUp */
    void onFirstFrame() override;

    /// Tweens the scale to 1.3, then calls ScaleDown.
    void ScaleUp();
    /// Tweens the scale to 1.1, then calls ScaleUp.
    void ScaleDown();
};

}  // namespace rowfall
