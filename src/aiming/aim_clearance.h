#pragma once
// AimClearance: keeps a label that rides with the launch point (the ball counter) clear of the aim.
// It stands beside the ball, a little above it, on the side the aim is not heading; with no aim in
// progress, on the side towards the middle of the board. It never leaves the board's width.
//
// Sits on a child of the object the game places over the launch point, and moves only itself.
#include "platform/scene/object.h"

namespace rowfall {

class DrawLine;

class AimClearance : public rf::Script<AimClearance> {
  public:
    /// From the launch point to the label's centre, on the right-hand side (set in the scene).
    rf::Vec2 offset{0.62f, -0.18f};
    /// Half the label's width, kept inside the board.
    float halfWidth = 0.34f;
    rf::Ref<rf::SceneObject> ball;  // the launch ball (set in the scene)
    rf::Ref<DrawLine> aim;          // the aim (set in the scene)

    /** after every frame's updates, when the launch point and the aim have moved */
    void onAfterFrame() override;
};

}  // namespace rowfall
