#pragma once
// DrawLine: turns a drag of the pointer into the launch direction of the next volley. While the
// pointer is held it shows the drag line, the line from the ball to its first contact and the dotted
// path of the first two stretches of the flight; a long enough drag raises `isFire` on release,
// and the game manager takes that request with its direction (takeFireRequest) and hands the
// direction to the volley.
//
// The keyboard aims too: Left and Right turn the aim about the launch point (faster the longer they
// are held) with the same dotted path, and Up, Enter or the fire key (Space unless the player
// chose another) fire along it, when no window is open. A controller does the same: the d-pad and
// the left stick turn, the triggers turn slowly, its fire button (A) fires. A press of the pointer takes over from a
// keyboard aim at once; both always work.
//
// Lives on the scene object tagged "Liner". The game manager keeps that object inactive during a
// volley, so no aim can start then.
#include <cstdint>
#include <optional>

#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/object.h"
#include "round/round_interfaces.h"

namespace rowfall {

class MoveBall;

class DrawLine : public rf::Script<DrawLine, AimInput> {
  public:
    /// Shortest drag (world units, strictly exceeded) that fires a shot and shows the dots.
    static constexpr float MIN_DISTANCE = 0.5f;
    /// Radius of the predicting circle casts when the aimed ball has no body to take it from.
    static constexpr float kCastRadius = 0.25f;
    /// Layers the predicting casts look through: the one for objects casts ignore (the board's
    /// zones live there) and the balls'. Walls, ceiling, bricks and pick-ups are what they see.
    static constexpr std::uint16_t kCastIgnoreLayers =
        (1u << rf::kLayerIgnoreCasts) | (1u << rf::kLayerBall) | (1u << rf::kLayerSmallBall);

    /// The drag line: found on this object at creation (added if the scene gave none).
    rf::Ref<rf::LineRenderer> dragLine;
    /// Touch-down and latest held positions in world units, z = 0.
    rf::Vec3 start{};
    rf::Vec3 end{};
    /// The ball the shot is predicted from (set in the scene).
    rf::Ref<rf::SceneObject> ballTransform;
    /// From the ball to the first contact (set in the scene; its visibility is the scene's choice).
    rf::Ref<rf::LineRenderer> ballLine;
    /// The ball's position at touch-down, z = -1.
    rf::Vec3 ballStart{};
    std::optional<rf::CircleCastHit> hitFirst;
    std::optional<rf::CircleCastHit> hitSecond;
    /// The aim vector end - start, corrected to point upward; written only while aiming. Starts
    /// straight up so a launch before any aim still leaves.
    rf::Vec2 diff{0.0f, 1.0f};
    rf::Vec2 firstDirection{};
    rf::Vec2 secondDirection{};
    /// Fire request: set on a valid release, cleared by the game manager when the volley starts.
    bool isFire = false;
    /// While its isMove is true the player drags the launch position and aiming is ignored.
    rf::Ref<rowfall::MoveBall> moveBall;
    /// A valid touch-down happened and the aim is in progress.
    bool isDownReadyForDrawLine = false;

    /// Keyboard aiming: degrees per second of turn at first, after kKeyRampSeconds of holding, and
    /// the flattest aim above the horizontal it turns to.
    static constexpr float kKeyTurnSpeed = 40.0f;
    static constexpr float kKeyTurnFastSpeed = 140.0f;
    static constexpr float kKeyRampSeconds = 0.5f;
    static constexpr float kKeyMinElevation = 6.0f;
    /// Degrees per second of a fully pulled trigger.
    static constexpr float kFineTurnSpeed = 8.0f;
    /// A keyboard aim is shown; its direction, in degrees counter-clockwise from the right.
    bool isKeyAiming = false;
    float keyAimAngle = 90.0f;

    /// The unit vector of `diff`: the launch direction of every ball of a volley (always y > 0).
    [[nodiscard]] rf::Vec2 getDiffNormalized() const;
    /// isFire, taken: the request is cleared and its direction handed over.
    [[nodiscard]] std::optional<rf::Vec2> takeFireRequest() override;

    /** creation: takes (or adds) the drag line on this object, hidden until a touch-down */
    void onCreate() override;
    /** every frame while the object is active: press, release and held handling, in that order */
    void onFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] static rf::Vec3 cameraWorldPoint(rf::Vec2 screen);
    /// The aimed ball's own radius, so the cast touches where the ball will.
    [[nodiscard]] float castRadius() const;
    void aimWhileHeld();
    /// Casts along `diff` from the ball and draws the dots (unless `dots` is false).
    void predict(bool dots);
    /// Left, Right, the controller and the fire keys; true if they aimed or fired this frame.
    bool keyboard(const rf::Input& in);
    float keyHeldSeconds_ = 0.0f;
};

}  // namespace rowfall
