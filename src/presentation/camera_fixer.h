#pragma once
// CameraFixer: fits the board to the screen when its object is created, before any game logic runs.
// On a phone-shaped screen (9:16 or taller) the camera's orthographic size is set so the board's
// width fills the screen width exactly; a wider window is fitted as a 9:16 window of its height,
// so the whole board shows between the panels with the sides left over. Then the walls, the launch
// ball, the grid origin and the danger zone are moved so the field sits between the bottom and the
// top panels, whose screen heights go into AG for the aim input.
//
// When the window is resized later, the field stays where it is in the world and only the camera
// moves and zooms, so the same field fills the new band between the panels (or, in a window too
// narrow for it, the band's full width, centred in it); bricks, balls and tweens are untouched.
//
// Needs, before it is added (rf::SceneObject::addWith): the main camera, the game manager (for
// defaultBallPositionY) and the references below.
#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {
class UiRect;
}

namespace rowfall {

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

    /// The narrowest screen shape (width / height) still fitted by width; wider ones fit as this.
    static constexpr float kFitAspect = 9.0f / 16.0f;

    /** creation: fits the camera and places the field (the eleven steps, in order) */
    void onCreate() override;
    /** every frame: refits the camera when the screen size has changed */
    void onFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    void fit();
    void refitCamera();
    rf::Vec2 fittedScreen_{};
};

}  // namespace rowfall
