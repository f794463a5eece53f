#pragma once
// The ball of a volley and three small scripts of the play field.
//
//   Ball        one ball: launched along the aim, kept at one shared speed, lands on the bottom
//               wall, glides home, takes pick-ups through its trigger contacts
//   BottomWall  removes pick-ups that slide off the bottom of the board
//   Zone        an area that only reports balls leaving it, in the debug log
//   MoveBall    the sideways drag of the launch point between rounds
//
// Engine note: rf::Engine::clone copies a component's fields as they are, so a handle that pointed
// into the template would still point there in the copy. Ball therefore finds its own guard child
// again at creation (by the name "OwnGuard") instead of trusting a copied handle.
#include <string>

#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/object.h"
#include "round/shot.h"

namespace rowfall {

class GM;

class Ball : public rf::Script<Ball> {
  public:
    /// The ball speed at the start of every round, in world units per second.
    static constexpr float INITIAL_SPEED = kInitialBallSpeed;
    /// Name of the guard child the ball looks for at creation.
    static constexpr const char* kOwnGuardName = "OwnGuard";

    /// Number given by the ball pool; debug lines only.
    int id = 0;
    /// The ball's body and circle collider in one (rf::BallBody), taken at creation.
    rf::Ref<rf::BallBody> rb;
    /// Shows the selected ball skin; the sprite renderer on the ball's own object.
    rf::Ref<rf::SpriteRenderer> spriteRenderer;
    /// Child shown while the ball carries a guard.
    rf::Ref<rf::SceneObject> OwnGuard;
    /// Given to the ball inside a "Zone" so it drops without bouncing. Never switched back.
    rf::PhysicsMaterial zeroBouncy{0.0f};
    /// The game this ball belongs to, handed over by its maker before the ball's creation hook
    /// (GM::make; GM::adopt for the scene's own ball). Empty for a ball made outside any game.
    rf::Ref<GM> gameManager;
    /// Where the ball glides to when called home.
    rf::Vec3 firstBallPosition{};
    bool isMoveToPosition = false;
    /// Resting: landed, or not launched yet.
    bool isStopped = true;
    /// Counted in for this round.
    bool isCollected = true;
    bool isFeatureGuardEnabled = false;
    bool isFeatureGuardUsedOnce = false;
    bool isFeatureMirrorUsedOnce = false;
    bool isFeatureMirrorClone = false;

    /// Launch along the unit `direction` (the volley's) at the volley's speed (Shot::speed;
    /// INITIAL_SPEED without a game manager), which the game manager changes for balls in flight.
    void makeFire(rf::Vec2 direction);
    /// Called home by the collect action: collider off, velocity zero.
    void collectBall();
    /// Back to a plain resting ball, counted in. Gravity, material and isFeatureMirrorClone stay.
    void resetBall();
    /// Becomes a small mirror ball flying along `velocity` at the volley's speed; the extra ball
    /// (`isClone`) joins the round.
    void mirrorAction(rf::Vec3 velocity, bool isClone);
    /// Carries a guard: the next bottom-wall touch bounces instead of landing.
    void featureGuard();
    /// Starts gliding to `position`; counts itself in on arrival.
    void moveToFirstBall(rf::Vec3 position);
    [[nodiscard]] int BallPower() const { return 1; }

    /** creation: takes the body and renderer, finds and hides the guard child, its game's ball
        speed back to 15 (balls in flight too) */
    void onCreate() override;
    /** first frame: shows its game's selected ball skin */
    void onFirstFrame() override;
    /** every frame: the glide home while isMoveToPosition is set */
    void onFrame() override;
    /** "WallBottom": spends a guard (the physics already bounced the ball) or lands */
    void onCollisionBegin(const rf::Contact& contact) override;
    /** zones and pick-ups, by the other object's tag; nothing while the round is over */
    void onTriggerBegin(const rf::Contact& contact) override;
    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] float volleySpeed() const;
    void land();
    void showGuard(bool on);
};

class BottomWall : public rf::Script<BottomWall> {
  public:
    /** a pick-up ("Feature..." tag) entering the trigger area is hidden and destroyed; its grid
        cell counts as empty from then on */
    void onTriggerBegin(const rf::Contact& contact) override;
};

class Zone : public rf::Script<Zone> {
  public:
    /** a collider leaving the area: one debug line with its tag */
    void onTriggerEnd(const rf::Contact& contact) override;
};

class MoveBall : public rf::Script<MoveBall> {
  public:
    /// The launch ball (set in the scene; the scene's ball is taken when left unset).
    rf::Ref<rf::SceneObject> ballTransform;
    /// Highlight shown while dragging, with the selected ball skin (set in the scene; hidden at creation).
    rf::Ref<rf::SpriteRenderer> highlight;
    /// World points of the touch when pressed and while held.
    rf::Vec3 start{};
    rf::Vec3 end{};
    /// The launch point being dragged to.
    rf::Vec3 newPosition{};
    bool isMove = false;
    /// The drag ended in this frame.
    bool isUp = false;

    /** creation: the highlight starts hidden */
    void onCreate() override;
    /** first frame: shows the selected ball skin on the highlight */
    void onFirstFrame() override;
    /** every frame while the game runs: press near the ball starts a drag, hold moves, release ends */
    void onFrame() override;
    /** after every frame's updates: a drag that ended this frame is cleared */
    void onAfterFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] static rf::Vec3 worldPoint(rf::Vec2 screen);
    void showHighlight(bool on);
};

}  // namespace rowfall
