#pragma once
// CameraFixer: fits the board to the screen when its object is created, before any game logic runs.
// The camera's orthographic size is set so the board's width fills the screen width exactly; then
// the walls, the launch ball, the grid origin and the danger zone are moved so the field sits
// between the bottom and the top panels, whose screen heights go into AG for the aim input. Runs
// once; a later change of the screen size changes nothing.
//
// Needs, before it is added (rf::SceneObject::addWith): the main camera, the game manager (for
// defaultBallPositionY) and the references below.
#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {
class UiRect;
}

class CameraFixer : public rf::Script<CameraFixer> {
  public:
    /// Half the board width in world units (from AG at creation).
    float halfWidth = 0.0f;

    // Set in the scene.
    rf::Ref<rf::UiRect> bottomPanel;
    rf::Ref<rf::UiRect> topPanel;
    rf::Ref<rf::SceneObject> WallBottomTransform;
    rf::Ref<rf::SceneObject> WallTopTransform;
    rf::Ref<rf::SceneObject> WallLeftTransform;
    rf::Ref<rf::SceneObject> WallRightTransform;
    rf::Ref<rf::SceneObject> TargetSpawnTransform;
    rf::Ref<rf::SceneObject> ballTransform;
    rf::Ref<rf::SceneObject> dangerZoneTransform;

    /** creation: fits the camera and places the field (the eleven steps, in order) */
    void onCreate() override;
    void report(rf::StateReport& r) const override;

  private:
    void fit();
};
