#pragma once
// Physics components: static colliders (walls, bricks, pick-ups, zones) and ball bodies, joined to
// the physics world by the PhysicsSystem, which runs the fixed steps and delivers the collision and
// trigger reports to the components of both objects after each step.
//
// A collider follows its object's transform (position, rotation, scale) and active state; a ball
// body moves its object, and a ball object moved by game code is teleported there at the next step.
// A ball object learns where its ball went after the frame's last step, and before the reports of
// any step that names it, so the handlers of a contact see its ball where that step left it;
// between the steps of one frame the other balls' objects still show where the frame began.
// Objects destroyed during a frame keep colliding until they are removed at the end of the frame,
// so two balls hitting one brick in the same step both report the hit.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"

namespace rf {

/// Layers with a fixed meaning in every scene.
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerIgnoreCasts = 2;  // circle casts never see colliders on this layer
inline constexpr int kLayerBall = 10;
inline constexpr int kLayerSmallBall = 11;

struct PhysicsMaterial {
    float bounciness = 1.0f;
};

class Collider;
class BallBody;

/// What a circle cast touched: the point, the surface normal and the collider with its object.
struct CircleCastHit {
    Vec2 point;
    Vec2 normal;
    Vec2 centre;
    float distance = 0.0f;
    Collider* collider = nullptr;
    [[nodiscard]] SceneObject& object() const;
    [[nodiscard]] const std::string& tag() const;
};

class PhysicsSystem : public EngineSystem {
  public:
    PhysicsSystem();
    PhysicsWorld& world() { return world_; }
    void physicsStep(float dt) override;
    void physicsStepsDone() override;

    /// Sweeps a circle against every enabled collider not on an ignored layer, triggers included.
    [[nodiscard]] std::optional<CircleCastHit> circleCast(Vec2 origin, float radius, Vec2 direction,
                                                          float maxDistance = PhysicsWorld::kUnlimited,
                                                          std::uint16_t ignoreLayerMask = 1u << kLayerIgnoreCasts,
                                                          bool hitTriggers = true);
    /// Brings every collider and ball in line with its object (done before each step and cast).
    void sync();

    // Called by the components.
    void add(Collider& c);
    void remove(Collider& c);
    void add(BallBody& b);
    void remove(BallBody& b);

  private:
    void deliver(const PhysicsEvent& e);
    // Moves the ball's object to where its ball is, unless game code moved the object since the last
    // sync (then the object's place wins, at the next sync).
    void writeBack(BallBody& b);
    void writeBack(BallBody& b, Vec2 position);
    // The event kinds the world reports for a body on `o` (its components' contact hooks).
    static std::uint8_t eventKindsOf(const SceneObject& o);
    PhysicsWorld world_;
    std::vector<PhysicsEvent> delivering_;
    std::vector<Collider*> colliders_;
    std::vector<BallBody*> balls_;
};

/// The current engine's physics (added on first use).
PhysicsSystem& physics();

/// A static body: box, circle, polygon or edge; solid or a trigger area.
class Collider : public Script<Collider> {
  public:
    Collider() = default;
    explicit Collider(Shape shape, bool trigger = false) : shape_(std::move(shape)), trigger_(trigger) {}
    Collider(const Collider& o) : Script<Collider>(o), shape_(o.shape_), trigger_(o.trigger_) {}

    [[nodiscard]] const Shape& shape() const { return shape_; }
    void setShape(Shape s);
    [[nodiscard]] bool isTrigger() const { return trigger_; }
    void setTrigger(bool t);

    void onCreate() override;
    void onDestroy() override;

  private:
    friend class PhysicsSystem;
    Shape shape_ = Shape::box(0.5f, 0.5f);
    bool trigger_ = false;
    StaticId id_{};
    bool dirtyShape_ = false;
    std::uint64_t syncedVersion_ = 0;
    Vec3 syncedScale_{1.0f, 1.0f, 1.0f};
    int syncedLayer_ = -1;
    bool syncedEnabled_ = false;
    bool syncedTrigger_ = false;
    std::uint8_t syncedHooks_ = 0;
};

/// A ball: a circle swept along its velocity; never collides with other balls.
class BallBody : public Script<BallBody> {
  public:
    BallBody() = default;
    explicit BallBody(float radius) : radius_(radius) {}
    BallBody(const BallBody& o);

    [[nodiscard]] Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Sets the ball off: dynamic (not kinematic), moving at `velocity` from the next step on.
    void launch(Vec2 velocity);
    [[nodiscard]] float gravityScale() const { return gravityScale_; }
    void setGravityScale(float s);
    [[nodiscard]] bool isKinematic() const { return kinematic_; }
    void setKinematic(bool k);
    [[nodiscard]] bool colliderEnabled() const { return colliderEnabled_; }
    void setColliderEnabled(bool on);
    [[nodiscard]] const PhysicsMaterial& material() const { return material_; }
    void setMaterial(PhysicsMaterial m);
    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float r);

    void onCreate() override;
    void onDestroy() override;
    void report(StateReport& r) const override;

  private:
    friend class PhysicsSystem;
    [[nodiscard]] bool live() const;
    float radius_ = 0.25f;
    float gravityScale_ = 0.0f;
    bool kinematic_ = false;
    bool colliderEnabled_ = true;
    PhysicsMaterial material_{};
    Vec2 velocity_{};  // while out of the world (inactive, or not synced yet); the world holds it otherwise
    BallId id_{};
    PhysicsSystem* system_ = nullptr;  // set at creation; the system outlives every component
    std::uint64_t syncedVersion_ = 0;
    float syncedScale_ = 1.0f;
    int syncedLayer_ = -1;
    std::uint8_t syncedHooks_ = 0;
};

}  // namespace rf
