#pragma once
// The inside of PhysicsWorld, shared by the files that implement it by concept. Private to
// src/platform/physics.
//
//   physics_world.cpp   the public API: checks and thin wrappers over Impl
//   static_bodies.cpp   static bodies: slots, fixtures, the grid, static trigger overlaps
//   ball_step.cpp       the step: each ball swept, bounced and its contacts reported
//   circle_cast.cpp     the cast the aim prediction uses, the same sweep the balls use
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/physics/physics_geometry.h"
#include "platform/physics/physics_sweep.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/static_grid.h"

namespace rf {

struct PhysicsWorld::Impl {
    struct StaticRec {
        std::uint32_t generation = 0;
        bool alive = false;
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        Shape shape;
        Vec2 scale{1.0f, 1.0f};
        float coreRadius = 0.0f;
        physics_internal::Solid solid;  // the fixture in world space, kept in step with the body
        int layer = 0;
        bool trigger = false;
        bool enabled = true;
        std::uint8_t eventKinds = kAllEventKinds;
        void* user = nullptr;
        std::vector<std::uint32_t> overlaps;  // slots of static bodies overlapping this one
    };

    // What the ball loop reads of every candidate, packed together so that ruling one out touches
    // one short record instead of the whole StaticRec.
    struct StaticHot {
        b2AABB box{};
        std::uint16_t layerBit = 0;  // 0: disabled or dead, never a candidate of a ball
        bool trigger = false;
    };

    // A static body near a ball that its layer collides with, with what its steps test of it.
    struct Candidate {
        physics_internal::PackedBox box{};
        std::uint32_t slot = 0;
        bool trigger = false;
    };

    struct BallRec {
        std::uint32_t generation = 0;
        bool alive = false;
        bool kinematic = false;
        bool collider = true;
        std::uint8_t layer = 0;
        std::uint8_t eventKinds = kAllEventKinds;
        Vec2 position{};
        Vec2 velocity{};
        float radius = 0.1f;
        float gravityScale = 1.0f;
        float bounciness = 1.0f;
        void* user = nullptr;
        std::vector<StaticId> contacts;  // solids touched during the previous step
        std::vector<StaticId> overlaps;  // triggers overlapped at the end of the previous step
        // Static bodies near the ball: every one whose box meets `nearBox`, taken from the grid
        // as it stood at `nearVersion`. A step whose whole reach lies inside that box takes its
        // candidates from here instead of asking the grid again.
        std::vector<Candidate> near;
        b2AABB nearBox{};
        std::uint64_t nearVersion = 0;
    };

    // What a sweep found against one fixture.
    struct Contact {
        float fraction = 1.0f;
        Vec2 point{};
        Vec2 normal{};
        bool approaching = false;
        bool deep = false;  // the centre started inside the shape
    };

    struct TriggerTouch {
        StaticId id;
        std::uint32_t slot = 0;
    };

    static constexpr std::uint8_t kAllEventKinds = 0xF;
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    // A ball that bounced off a solid leaves it for the rest of the step when its velocity points
    // away from the surface by at least this cosine, squared.
    static constexpr float kLeaveDotSquared = 1e-4f;
    // How many steps of travel the near list of a ball covers: fewer grid queries against longer
    // lists to rule out.
    static constexpr float kNearSteps = 3.0f;

    b2World world{b2Vec2(0.0f, 0.0f)};  // holds static bodies only; stepped with zero time, see step()
    // A static body moved, or a fixture was made or switched, since the last flush.
    bool broadphaseMoved = false;
    Vec2 gravity{0.0f, -9.81f};
    std::array<std::uint16_t, kLayerCount> collideMask{};
    std::vector<StaticRec> statics;  // slot i has id index i + 1
    std::vector<StaticHot> hot;      // one per slot of statics
    std::vector<std::uint32_t> freeStatics;
    std::vector<BallRec> balls;
    std::vector<std::uint32_t> freeBalls;
    std::size_t liveStatics = 0;
    std::size_t liveBalls = 0;
    std::vector<PhysicsEvent> events;
    std::vector<PhysicsEvent> pending;  // queued between steps by static changes
    // Live static bodies whose users listen for collision ends: with none, and a ball that does not
    // listen either, a step does not look for the ends of its contacts.
    std::size_t staticsHearingCollisionEnd = 0;

    // Balls and casts find their candidates here rather than in Box2D's tree; rebuilt at the
    // first query after a static body moved, changed shape or was switched on or off. Every
    // change counts up gridVersion, which the balls' near lists are checked against.
    mutable physics_internal::StaticGrid grid;
    mutable bool gridDirty = true;
    std::uint64_t gridVersion = 1;

    // Scratch, reused so a step does not allocate.
    mutable std::vector<std::uint32_t> candidates;
    std::vector<std::uint32_t> slotScratch;
    std::vector<std::uint32_t> nearScratch;  // the near entries a bounce's box meets
    std::vector<std::uint32_t> nearSlots;
    std::vector<StaticId> touchedSolids;
    std::vector<TriggerTouch> touchedTriggers;
    std::vector<StaticId> endOverlaps;
    std::vector<std::uint32_t> staticScratch;

    Impl() { collideMask.fill(0xFFFF); }

    // ---- ids and small helpers

    StaticRec* findStatic(StaticId id) {
        if (id.index == 0 || id.index > statics.size()) return nullptr;
        StaticRec& rec = statics[id.index - 1];
        return rec.alive && rec.generation == id.generation ? &rec : nullptr;
    }
    const StaticRec* findStatic(StaticId id) const { return const_cast<Impl*>(this)->findStatic(id); }
    StaticId staticIdOf(std::uint32_t slot) const { return {slot + 1, statics[slot].generation}; }

    BallRec* findBall(BallId id) {
        if (id.index == 0 || id.index > balls.size()) return nullptr;
        BallRec& rec = balls[id.index - 1];
        return rec.alive && rec.generation == id.generation ? &rec : nullptr;
    }
    const BallRec* findBall(BallId id) const { return const_cast<Impl*>(this)->findBall(id); }

    static int checkedLayer(int layer);
    bool collides(int a, int b) const { return (collideMask[static_cast<std::size_t>(a)] >> b) & 1u; }
    static bool reports(std::uint8_t kinds, PhysicsEventKind kind) { return (kinds >> static_cast<int>(kind)) & 1u; }
    void setStaticKinds(StaticRec& rec, std::uint8_t kinds) {
        staticsHearingCollisionEnd -= reports(rec.eventKinds, PhysicsEventKind::CollisionEnd) ? 1 : 0;
        rec.eventKinds = kinds;
        staticsHearingCollisionEnd += reports(rec.eventKinds, PhysicsEventKind::CollisionEnd) ? 1 : 0;
    }

    // The short lists a step reports from, put in slot order (insertion sort: a handful at most).
    static void sortSlots(std::uint32_t* v, std::size_t n) {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
    }
    static bool contains(const std::vector<StaticId>& ids, StaticId id) {
        for (const StaticId& x : ids)
            if (x == id) return true;
        return false;
    }
    // Counts a solid as touched in this step; false when it already was.
    bool touchSolid(StaticId id) {
        if (contains(touchedSolids, id)) return false;
        touchedSolids.push_back(id);
        return true;
    }

    // ---- static bodies (static_bodies.cpp)

    StaticId createStatic(const Shape& shape, Vec2 position, float angleDegrees, Vec2 scale, int layer, bool trigger,
                          void* user);
    void destroyStatic(StaticId id);
    bool attachFixture(StaticRec& rec, std::uint32_t slot, const Shape& shape, Vec2 scale);
    // After the body moved or its fixture was rebuilt.
    void refreshSolid(std::uint32_t slot);
    // After the slot's box, layer, trigger flag or enabled state changed (the balls' near lists
    // hold copies, so they are taken again). A change of box or of enabled state also needs
    // gridChanged().
    void refreshHot(std::uint32_t slot);
    void gridChanged() {
        gridDirty = true;
        ++gridVersion;
    }
    void refreshStaticOverlaps(std::uint32_t slot);
    void queueStatic(PhysicsEventKind kind, std::uint32_t slotA, std::uint32_t slotB);
    // Fixtures whose Box2D boxes overlap `box` (into candidates).
    void query(const b2AABB& box) const;
    // Enabled static bodies whose boxes overlap `box`, in no particular order (into `out`).
    void gridQuery(const b2AABB& box, std::vector<std::uint32_t>& out) const;

    // ---- the sweep of one fixture, shared by the step and the cast

    static Contact contactAt(float fraction, const physics_internal::Feature& f, Vec2 dir) {
        Contact c;
        c.fraction = fraction;
        c.point = f.point;
        c.normal = f.normal;
        c.deep = f.distance < -physics_internal::kDeepOverlap;
        c.approaching = !c.deep && dot(f.normal, dir) < physics_internal::kApproachDot;
        return c;
    }

    // Sweeps a circle from `from` along the unit `dir` for `length` against one fixture. Empty when
    // the path stays clear. A start touching or overlapping the shape is a contact right there,
    // and the nearest feature decides whether the circle moves into it or leaves it.
    [[gnu::always_inline]] static std::optional<Contact> sweep(const StaticRec& rec, Vec2 from, float radius, Vec2 dir,
                                                               float length) {
        using physics_internal::Sweep;
        const physics_internal::Solid& solid = rec.solid;
        const Sweep found = solid.kind == physics_internal::Solid::Kind::Circle
                                ? sweepCircle(solid, from, radius, dir, length)
                            : solid.upright ? sweepUpright(solid, from, radius, dir, length)
                                            : sweepOutline(solid, from, radius, dir, length);
        switch (found.kind) {
            case Sweep::Kind::Clear:
                return std::nullopt;
            case Sweep::Kind::StartsTouching:
                return contactAt(0.0f, found.feature, dir);
            case Sweep::Kind::Hits:
                break;
        }
        return contactAt(length > 0.0f ? std::min(found.distance / length, 1.0f) : 0.0f, found.feature, dir);
    }

    // ---- the step (ball_step.cpp)

    void step(float dt);
    void stepBall(std::uint32_t slot, float dt);
    Vec2 sweepBall(std::uint32_t slot, float dt);
    // A trigger whose box the ball's path from -> to meets: begins the overlap if the path really
    // enters it, once a step.
    void touchTrigger(std::uint32_t ballSlot, std::uint32_t s, Vec2 from, Vec2 to);
    // Takes the ball's near list again, for a step that reaches `reach` from its centre.
    void refreshNear(BallRec& ball, float reach);
    // Queues the report unless neither side listens for its kind.
    void emitBall(PhysicsEventKind kind, std::uint32_t ballSlot, const StaticRec& rec, StaticId sid, Vec2 point,
                  Vec2 normal) {
        if (reports(balls[ballSlot].eventKinds | rec.eventKinds, kind))
            pushBallEvent(kind, ballSlot, rec, sid, point, normal);
    }
    void pushBallEvent(PhysicsEventKind kind, std::uint32_t ballSlot, const StaticRec& rec, StaticId sid, Vec2 point,
                       Vec2 normal);
    // Does a circle moving along a -> b overlap the shape anywhere on the way?
    static bool pathOverlaps(const StaticRec& rec, Vec2 a, Vec2 b, float radius, Vec2* point, Vec2* normal);

    // ---- casts (circle_cast.cpp)

    std::optional<CastHit> circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                      std::uint16_t ignoreLayerMask, bool hitTriggers) const;
};

}  // namespace rf
