#pragma once
// StartAnimation: the hint that shows how to aim at the start of a game. After 1 s the hand moves
// to the world point (2, 2) in 2 s, linearly, and then again from its start, for as long as it is
// there. The game manager deactivates the object tagged "StartAnimation" at the first volley.
#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rowfall {

class StartAnimation : public rf::Script<StartAnimation> {
  public:
    static constexpr rf::Vec3 kTarget{2.0f, 2.0f, 0.0f};
    static constexpr float kSeconds = 2.0f;
    static constexpr float kDelay = 1.0f;

    /// The hand (set in the scene).
    rf::Ref<rf::SceneObject> handGO;

    /** first frame: starts the looping move of the hand */
    void onFirstFrame() override;
};

}  // namespace rowfall
