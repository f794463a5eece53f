#pragma once
// The physics world: static Box2D bodies (walls, bricks, pick-ups, zones) and balls that are
// not Box2D bodies but circles swept along their velocity against the static fixtures.
//
//   Shape            collider geometry in body space, with helpers for the brick shapes
//   StaticId/BallId  handles with a generation; a stale handle is rejected, never dereferenced
//   PhysicsEvent     collisions and trigger overlaps found during a step, delivered after it
//   CastHit          result of circleCast, the same sweep the balls use
//   PhysicsWorld     owns everything; knows nothing about scene objects (bodies carry a void* user)
//
// Units are world units and seconds; angles are degrees, counter-clockwise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace rf {

enum class ShapeKind { Box, Circle, Polygon, Edge };

/// Collider geometry in body space. `offset` moves the whole shape off the body origin.
struct Shape {
    ShapeKind kind = ShapeKind::Box;
    Vec2 halfSize{0.5f, 0.5f};  // Box
    float radius = 0.5f;        // Circle
    /// Polygon: 3..8 points of a convex outline in any order (the hull is taken);
    /// Edge: exactly 2 points.
    std::vector<Vec2> points;
    Vec2 offset{};

    [[nodiscard]] static Shape box(float halfWidth, float halfHeight, Vec2 offset = {});
    [[nodiscard]] static Shape circle(float radius, Vec2 offset = {});
    [[nodiscard]] static Shape polygon(std::vector<Vec2> points);
    [[nodiscard]] static Shape edge(Vec2 a, Vec2 b);

    // Triangles filling a square cell of side `size` centred on the body origin.
    // The name says where the right angle sits.
    [[nodiscard]] static Shape triangleBottomLeft(float size);
    [[nodiscard]] static Shape triangleBottomRight(float size);
    [[nodiscard]] static Shape triangleTopLeft(float size);
    [[nodiscard]] static Shape triangleTopRight(float size);
    /// Base along the bottom of the cell, apex at the top centre.
    [[nodiscard]] static Shape triangleIsosceles(float size);
};

// Index starts at one so that a default-constructed id is null.
struct StaticId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    [[nodiscard]] constexpr bool isNull() const { return index == 0; }
    constexpr bool operator==(const StaticId&) const = default;
};

struct BallId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    [[nodiscard]] constexpr bool isNull() const { return index == 0; }
    constexpr bool operator==(const BallId&) const = default;
};

enum class PhysicsEventKind { CollisionBegin, CollisionEnd, TriggerBegin, TriggerEnd };

/// One report of a step. For ball events `a` is the ball's user and `b` the static body's;
/// for static-versus-static trigger events `a` is the body that moved (or was switched on,
/// rescaled, ...) and `b` the other one. Events are per pair: deliver them to both sides.
/// `point` is on b's surface and `normal` points out of b towards a: where the ball hit for a
/// collision begin, the point of b nearest the ball's path for a trigger begin. Both are zero
/// for end events and for static-versus-static events.
struct PhysicsEvent {
    PhysicsEventKind kind = PhysicsEventKind::CollisionBegin;
    void* a = nullptr;
    void* b = nullptr;
    Vec2 point{};
    Vec2 normal{};
    BallId ball{};       // null for static-versus-static events
    StaticId staticA{};  // the moved body of a static-versus-static event, else null
    StaticId staticB{};  // always the static body `b`
};

struct CastHit {
    Vec2 point{};   // on the surface that was hit
    Vec2 normal{};  // unit, pointing out of that surface
    Vec2 centre{};  // circle centre when it touches
    float distance = 0.0f;
    void* user = nullptr;
    StaticId body{};
};

/// Main thread only: even the const queries reuse scratch buffers.
class PhysicsWorld {
  public:
    static constexpr int kLayerCount = 16;
    static constexpr float kUnlimited = 1e4f;
    /// Radii below Box2D's polygon skin (0.01) are raised to it.
    static constexpr float kMinRadius = 0.01f;
    /// Bounces allowed within one step; a ball that uses them all waits for the next step.
    static constexpr int kMaxHitsPerStep = 4;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- world settings
    void setGravity(Vec2 gravity);  // default (0, -9.81)
    [[nodiscard]] Vec2 gravity() const;
    /// Layers 0..15; every pair collides by default. Also filters triggers and static pairs.
    void setLayersCollide(int layerA, int layerB, bool collide);
    [[nodiscard]] bool layersCollide(int layerA, int layerB) const;

    // ---- static bodies
    /// Returns a null id (and logs why) when the shape or transform is unusable.
    [[nodiscard]] StaticId createStatic(const Shape& shape, Vec2 position, float angleDegrees = 0.0f,
                                        Vec2 scale = {1.0f, 1.0f}, int layer = 0, bool trigger = false,
                                        void* user = nullptr);
    /// Drops the body and its overlaps without end events (its user may already be gone),
    /// and removes any of its events not yet delivered.
    void destroyStatic(StaticId id);
    [[nodiscard]] bool staticValid(StaticId id) const;
    /// Moving re-tests trigger overlaps against other static bodies (b2TestOverlap, so shapes
    /// within Box2D's two polygon skins, 0.02, already count as overlapping); begin/end events
    /// are queued and delivered with the next step's events. The same holds for the setters below.
    void setStaticTransform(StaticId id, Vec2 position, float angleDegrees);
    /// Rebuilds the fixture; an unusable scale is logged and ignored.
    void setStaticScale(StaticId id, Vec2 scale);
    /// Disabled bodies are not hit, not cast against and overlap nothing; disabling queues end
    /// events for static overlaps, and balls report their ends at the next step.
    void setStaticEnabled(StaticId id, bool enabled);
    void setStaticLayer(StaticId id, int layer);
    void setStaticTrigger(StaticId id, bool trigger);
    [[nodiscard]] Vec2 staticPosition(StaticId id) const;
    [[nodiscard]] float staticAngle(StaticId id) const;
    [[nodiscard]] bool staticEnabled(StaticId id) const;
    [[nodiscard]] int staticLayer(StaticId id) const;
    [[nodiscard]] bool staticTrigger(StaticId id) const;
    [[nodiscard]] void* staticUser(StaticId id) const;

    // ---- balls (never collide with each other)
    /// Defaults: velocity zero, gravity scale 1, bounciness 1, dynamic, collider on.
    [[nodiscard]] BallId createBall(Vec2 position, float radius, int layer = 0, void* user = nullptr);
    /// Drops the ball and its contacts without end events.
    void destroyBall(BallId id);
    [[nodiscard]] bool ballValid(BallId id) const;
    [[nodiscard]] Vec2 ballPosition(BallId id) const;
    /// Teleports: no sweep between the old and the new place.
    void setBallPosition(BallId id, Vec2 position);
    [[nodiscard]] Vec2 ballVelocity(BallId id) const;
    void setBallVelocity(BallId id, Vec2 velocity);
    [[nodiscard]] float ballGravityScale(BallId id) const;
    void setBallGravityScale(BallId id, float scale);
    /// Kinematic balls move by their velocity only (no gravity), pass through solids, and still
    /// report trigger overlaps.
    [[nodiscard]] bool ballKinematic(BallId id) const;
    void setBallKinematic(BallId id, bool kinematic);
    /// Off: the ball still moves but hits and overlaps nothing; its current contacts end at the
    /// next step.
    [[nodiscard]] bool ballColliderEnabled(BallId id) const;
    void setBallColliderEnabled(BallId id, bool enabled);
    /// Restitution: 1 mirrors the velocity about the surface, 0 keeps only the tangential part.
    [[nodiscard]] float ballBounciness(BallId id) const;
    void setBallBounciness(BallId id, float bounciness);
    [[nodiscard]] float ballRadius(BallId id) const;
    void setBallRadius(BallId id, float radius);
    [[nodiscard]] int ballLayer(BallId id) const;
    void setBallLayer(BallId id, int layer);
    [[nodiscard]] void* ballUser(BallId id) const;

    /// Which kinds of events the body's user listens for, as bits 1 << PhysicsEventKind (all by
    /// default). An event is reported when either side of its pair listens for its kind; a step
    /// still keeps track of every contact, so a begin is reported only once whatever is listened to.
    void setStaticEventKinds(StaticId id, std::uint8_t kinds);
    void setBallEventKinds(BallId id, std::uint8_t kinds);

    /// Calls visit(user, position, context) for every ball, in slot order.
    void visitBalls(void (*visit)(void* user, Vec2 position, void* context), void* context) const;

    [[nodiscard]] std::size_t staticCount() const;
    [[nodiscard]] std::size_t ballCount() const;

    // ---- simulation
    /// Clears the previous events, takes the queued static events, then moves every ball in
    /// slot order. A ball whose centre is inside a shape (a brick moved onto it) passes out of
    /// that shape rather than bouncing inside it; a ball at rest touches no solid. Must not be
    /// called from inside an event handler that iterates events().
    void step(float dt);
    /// Reports of the last step, in a stable order: queued static events first, then ball by
    /// ball (begins in the order they happened, then trigger ends, then collision ends).
    [[nodiscard]] const std::vector<PhysicsEvent>& events() const;
    /// Hands the reports of the last step over by swapping buffers: `out` gets them, and its old
    /// buffer (emptied) is kept for the next step, so delivering copies and allocates nothing.
    void takeEvents(std::vector<PhysicsEvent>& out);
    /// Forgets delivered and queued events alike.
    void clearEvents();

    /// Sweeps a circle from `origin` along `direction` (need not be unit) against enabled static
    /// bodies whose layer bit is not in `ignoreLayerMask`. A surface the circle starts touching
    /// or overlapping is reported at distance 0 only if the circle moves into it; one it is
    /// leaving or sliding along is skipped. A circle whose centre starts inside a shape is
    /// reported at distance 0 with the normal against the direction. Balls are never hit.
    [[nodiscard]] std::optional<CastHit> circleCast(Vec2 origin, float radius, Vec2 direction,
                                                    float maxDistance = kUnlimited, std::uint16_t ignoreLayerMask = 0,
                                                    bool hitTriggers = true) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;  // keeps Box2D out of this header
};

}  // namespace rf
