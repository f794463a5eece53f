// The physics world: slots and handles of static bodies and balls, the layer matrix, static
// trigger overlaps, and the per-ball step that sweeps each ball against the static fixtures.
// The sweep itself lives in physics_sweep.cpp, the broadphase in static_grid.cpp and the shape
// checks in shape_builder.cpp.
//
// Sections:
//   world       Impl: slots, layer matrix, static overlap bookkeeping, geometry through Box2D
//   balls       the per-ball step
//   public API  thin wrappers over Impl
//
// Impl stays one class above the usual file size: its step and its bookkeeping share every
// scratch vector and slot table, and splitting them would only move those into a header.
#include "platform/physics/physics_world.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/log/log.h"
#include "platform/physics/physics_geometry.h"
#include "platform/physics/physics_sweep.h"
#include "platform/physics/shape_builder.h"
#include "platform/physics/static_grid.h"

namespace rf {

using namespace physics_internal;

// ---------------------------------------------------------------- world

struct PhysicsWorld::Impl {
    struct StaticRec {
        std::uint32_t generation = 0;
        bool alive = false;
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        Shape shape;
        Vec2 scale{1.0f, 1.0f};
        float coreRadius = 0.0f;
        Solid solid;  // the fixture in world space, kept in step with the body
        int layer = 0;
        bool trigger = false;
        bool enabled = true;
        void* user = nullptr;
        std::vector<std::uint32_t> overlaps;  // slots of static bodies overlapping this one
    };

    struct BallRec {
        std::uint32_t generation = 0;
        bool alive = false;
        Vec2 position{};
        Vec2 velocity{};
        Vec2 force{};
        float radius = 0.1f;
        float mass = 1.0f;
        float gravityScale = 1.0f;
        float bounciness = 1.0f;
        int layer = 0;
        bool kinematic = false;
        bool collider = true;
        void* user = nullptr;
        std::vector<StaticId> contacts;  // solids touched during the previous step
        std::vector<StaticId> overlaps;  // triggers overlapped at the end of the previous step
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

    class Collector final : public b2QueryCallback {
      public:
        explicit Collector(std::vector<std::uint32_t>& out) : m_out(out) {}
        bool ReportFixture(b2Fixture* fixture) override {
            m_out.push_back(static_cast<std::uint32_t>(fixture->GetUserData().pointer));
            return true;
        }

      private:
        std::vector<std::uint32_t>& m_out;
    };

    b2World world{b2Vec2(0.0f, 0.0f)};  // holds static bodies only; stepped with zero time, see step()
    // A static body moved, or a fixture was made or switched, since the last flush.
    bool broadphaseMoved = false;
    Vec2 gravity{0.0f, -9.81f};
    std::array<std::uint16_t, kLayerCount> collideMask{};
    std::array<float, kLayerCount> layerSpeed{};  // 0: free
    // How far a kept ball's squared speed may be off before it is scaled back: a few float steps,
    // so the speed is never more than about one part in ten million off.
    static constexpr float kSpeedSlack = 2e-7f;
    std::vector<StaticRec> statics;  // slot i has id index i + 1
    std::vector<std::uint32_t> freeStatics;
    std::vector<BallRec> balls;
    std::vector<std::uint32_t> freeBalls;
    std::size_t liveStatics = 0;
    std::size_t liveBalls = 0;
    std::vector<PhysicsEvent> events;
    std::vector<PhysicsEvent> pending;  // queued between steps by static changes

    // Balls and casts find their candidates here rather than in Box2D's tree; rebuilt at the
    // first query after a static body moved, changed shape or was switched on or off.
    mutable StaticGrid grid;
    mutable bool gridDirty = true;

    // Scratch, reused so a step does not allocate.
    mutable std::vector<std::uint32_t> candidates;
    std::vector<std::uint32_t> stepCandidates;  // a ball's candidates for its whole step
    std::vector<std::uint32_t> restingSolids;

    // The short lists a step reports from, put in slot order (insertion sort: a handful at most).
    static void sortSlots(std::vector<std::uint32_t>& v) {
        for (std::size_t i = 1; i < v.size(); ++i)
            for (std::size_t j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
    }
    std::vector<std::uint32_t> triggerCandidates;
    std::vector<StaticId> touchedSolids;
    std::vector<TriggerTouch> touchedTriggers;
    std::vector<StaticId> endOverlaps;
    std::vector<std::uint32_t> staticScratch;

    Impl() { collideMask.fill(0xFFFF); }

    // ---- ids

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

    static int checkedLayer(int layer) {
        if (layer >= 0 && layer < kLayerCount) return layer;
        log::warn("physics: layer {} is outside 0..{}, clamped", layer, kLayerCount - 1);
        return std::clamp(layer, 0, kLayerCount - 1);
    }

    bool collides(int a, int b) const { return (collideMask[static_cast<std::size_t>(a)] >> b) & 1u; }

    // A moving ball on a layer with a speed goes at that speed; one at rest stays at rest. Most
    // steps (no gravity, no bounce) leave it within rounding of the speed already: those skip the
    // square root and the division.
    void keepSpeed(BallRec& ball) const {
        const float speed = layerSpeed[static_cast<std::size_t>(ball.layer)];
        if (speed <= 0.0f) return;
        const float len2 = ball.velocity.lengthSquared();
        const float target2 = speed * speed;
        if (len2 <= 0.0f || std::abs(len2 - target2) <= target2 * kSpeedSlack) return;
        ball.velocity = ball.velocity * (speed / std::sqrt(len2));
    }

    void query(const b2AABB& box) const {
        candidates.clear();
        Collector collector(candidates);
        world.QueryAABB(&collector, box);
    }

    // Enabled static bodies whose boxes overlap `box`, in slot order.
    void gridQuery(const b2AABB& box) const {
        if (gridDirty) {
            grid.clear();
            for (std::uint32_t s = 0; s < statics.size(); ++s)
                if (statics[s].alive && statics[s].enabled) grid.add(s, statics[s].solid.box);
            grid.build();
            gridDirty = false;
        }
        grid.query(box, candidates);
    }

    // After the body moved or its fixture was rebuilt.
    void refreshSolid(StaticRec& rec) {
        rec.solid = solidOf(*rec.fixture->GetShape(), rec.body->GetTransform());
        gridDirty = true;
    }

    // ---- geometry

    // Box2D's answer to nearestFeature(), for shapes without a world-space solid.
    static Feature closestFeature(const StaticRec& rec, Vec2 p, Vec2 dirHint) {
        const b2Transform& xf = rec.body->GetTransform();
        b2DistanceInput in;
        in.proxyA.Set(rec.fixture->GetShape(), 0);
        const b2Vec2 centre = toB2(p);
        in.proxyB.Set(&centre, 1, 0.0f);
        in.transformA = xf;
        in.transformB.SetIdentity();
        in.useRadii = false;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        Feature f;
        const b2Shape* shape = rec.fixture->GetShape();
        if (out.distance > 1e-5f) {
            f.normal = ((p - fromB2(out.pointA)) / out.distance).normalized();
            // Nearest to a face: its own normal is exact, while the closest point carries the
            // rounding of interpolating along the face (1e-5 on a long wall).
            if (cache.count == 2 && shape->GetType() == b2Shape::e_polygon) {
                const auto* poly = static_cast<const b2PolygonShape*>(shape);
                const int32 i = cache.indexA[0], j = cache.indexA[1];
                const int32 face = (i + 1) % poly->m_count == j ? i : (j + 1) % poly->m_count == i ? j : -1;
                if (face >= 0) f.normal = fromB2(b2Mul(xf.q, poly->m_normals[face]));
            } else if (cache.count == 2 && shape->GetType() == b2Shape::e_edge) {
                const auto* edge = static_cast<const b2EdgeShape*>(shape);
                const Vec2 along = fromB2(b2Mul(xf.q, edge->m_vertex2 - edge->m_vertex1)).normalized();
                const Vec2 n{along.y, -along.x};
                f.normal = dot(n, f.normal) >= 0.0f ? n : -n;
            }
            f.distance = out.distance - rec.coreRadius;
            f.point = fromB2(out.pointA) + f.normal * rec.coreRadius;
            return f;
        }
        // The centre is on or inside the core.
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            const b2Vec2 local = b2MulT(xf, centre);
            int32 best = 0;
            float bestSep = -std::numeric_limits<float>::max();
            for (int32 i = 0; i < poly->m_count; ++i) {
                const float sep = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
                if (sep > bestSep) {
                    bestSep = sep;
                    best = i;
                }
            }
            f.normal = fromB2(b2Mul(xf.q, poly->m_normals[best]));
            f.distance = bestSep;
            f.point = p - f.normal * bestSep;
        } else if (shape->GetType() == b2Shape::e_edge) {
            // An edge has no inside: take the side the circle is heading to, so it passes.
            const auto* edge = static_cast<const b2EdgeShape*>(shape);
            const Vec2 along = fromB2(b2Mul(xf.q, edge->m_vertex2 - edge->m_vertex1)).normalized();
            Vec2 n{along.y, -along.x};
            if (dot(n, dirHint) < 0.0f) n = -n;
            f.normal = n;
            f.point = p;
        } else {
            // At the very centre of a circle: any direction is as good; take the reverse of travel.
            f.normal = dirHint.lengthSquared() > 0.0f ? -dirHint : Vec2{0.0f, 1.0f};
            f.distance = -rec.coreRadius;
            f.point = p + f.normal * rec.coreRadius;
        }
        return f;
    }

    static bool boxesOverlap(const b2AABB& a, const b2AABB& b) { return b2TestOverlap(a, b); }

    static Contact contactAt(float fraction, const Feature& f, Vec2 dir) {
        Contact c;
        c.fraction = fraction;
        c.point = f.point;
        c.normal = f.normal;
        c.deep = f.distance < -kDeepOverlap;
        c.approaching = !c.deep && dot(f.normal, dir) < kApproachDot;
        return c;
    }

    // Sweeps a circle from `from` along the unit `dir` for `length` against one fixture. Empty when
    // the path stays clear. A start touching or overlapping the shape is a contact right there,
    // and the nearest feature decides whether the circle moves into it or leaves it.
    static std::optional<Contact> sweep(const StaticRec& rec, Vec2 from, float radius, Vec2 dir, float length) {
        const Solid& solid = rec.solid;
        if (solid.kind == Solid::Kind::Other) return castSweep(rec, from, radius, dir * length, dir);
        const Sweep found = solid.kind == Solid::Kind::Circle ? sweepCircle(solid, from, radius, dir, length)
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

    // Box2D's cast, for any shape kind without a solid of its own (none is built today).
    static std::optional<Contact> castSweep(const StaticRec& rec, Vec2 from, float radius, Vec2 move, Vec2 dir) {
        b2ShapeCastInput in;
        in.proxyA.Set(rec.fixture->GetShape(), 0);
        const b2Vec2 origin(0.0f, 0.0f);
        // Box2D keeps the circle-circle target distance one skin short; a larger proxy cancels it.
        in.proxyB.Set(&origin, 1, radius + (rec.coreRadius > 0.0f ? b2_polygonRadius : 0.0f));
        in.transformA = rec.body->GetTransform();
        in.transformB.Set(toB2(from), 0.0f);
        in.translationB = toB2(move);
        b2ShapeCastOutput out;
        if (b2ShapeCast(&out, &in)) {
            const float fraction = std::clamp(out.lambda, 0.0f, 1.0f);
            return contactAt(fraction, closestFeature(rec, from + move * fraction, dir), dir);
        }
        // No hit: either the path is clear or the centre starts inside the core, where the
        // cast gives up; tell them apart.
        const b2AABB start = segmentBox(from, from, radius + kQueryMargin);
        if (!boxesOverlap(start, rec.fixture->GetAABB(0))) return std::nullopt;
        const Feature f = closestFeature(rec, from, dir);
        if (f.distance >= radius) return std::nullopt;
        return contactAt(0.0f, f, dir);
    }

    // Does a circle moving along a -> b overlap the shape anywhere on the way?
    static bool pathOverlaps(const StaticRec& rec, Vec2 a, Vec2 b, float radius, Vec2* point, Vec2* normal) {
        // Most candidates are plainly apart, and a path plainly inside needs Box2D only for the
        // point; it settles the rest.
        if (pathGapBound(rec.solid, a, b) >= radius + kCullMargin) return false;
        if (point == nullptr && rec.solid.kind != Solid::Kind::Other &&
            std::min(gapTo(rec.solid, a, radius), gapTo(rec.solid, b, radius)) < radius - kCullMargin)
            return true;
        b2DistanceInput in;
        in.proxyA.Set(rec.fixture->GetShape(), 0);
        const std::array<b2Vec2, 2> path{toB2(a), toB2(b)};
        const bool moving = (b - a).lengthSquared() > 1e-12f;
        in.proxyB.Set(path.data(), moving ? 2 : 1, 0.0f);
        in.transformA = rec.body->GetTransform();
        in.transformB.SetIdentity();
        in.useRadii = false;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        if (out.distance - rec.coreRadius >= radius) return false;
        if (point != nullptr && normal != nullptr) {
            const Vec2 gap = fromB2(out.pointB) - fromB2(out.pointA);
            const float len = gap.length();
            *normal = len > 1e-5f ? gap / len : (a - b).normalized();
            *point = fromB2(out.pointA) + *normal * rec.coreRadius;
        }
        return true;
    }

    // ---- static bodies

    void queueStatic(PhysicsEventKind kind, std::uint32_t slotA, std::uint32_t slotB) {
        PhysicsEvent e;
        e.kind = kind;
        e.a = statics[slotA].user;
        e.b = statics[slotB].user;
        e.staticA = staticIdOf(slotA);
        e.staticB = staticIdOf(slotB);
        pending.push_back(e);
    }

    // Re-tests the static trigger overlaps of one body after it changed.
    void refreshStaticOverlaps(std::uint32_t slot) {
        StaticRec& rec = statics[slot];
        std::vector<std::uint32_t>& now = staticScratch;
        now.clear();
        if (rec.enabled) {
            query(rec.fixture->GetAABB(0));
            for (std::uint32_t other : candidates) {
                if (other == slot) continue;
                const StaticRec& o = statics[other];
                if (!o.enabled || (!rec.trigger && !o.trigger) || !collides(rec.layer, o.layer)) continue;
                if (b2TestOverlap(rec.fixture->GetShape(), 0, o.fixture->GetShape(), 0, rec.body->GetTransform(),
                                  o.body->GetTransform()))
                    now.push_back(other);
            }
        }
        for (std::uint32_t other : now) {
            if (std::find(rec.overlaps.begin(), rec.overlaps.end(), other) != rec.overlaps.end()) continue;
            queueStatic(PhysicsEventKind::TriggerBegin, slot, other);
            statics[other].overlaps.push_back(slot);
        }
        for (std::uint32_t other : rec.overlaps) {
            if (std::find(now.begin(), now.end(), other) != now.end()) continue;
            queueStatic(PhysicsEventKind::TriggerEnd, slot, other);
            auto& back = statics[other].overlaps;
            back.erase(std::remove(back.begin(), back.end(), slot), back.end());
        }
        rec.overlaps.assign(now.begin(), now.end());
    }

    // Puts the fixture for the record's current shape and scale on its body.
    bool attachFixture(StaticRec& rec, std::uint32_t slot, const Shape& shape, Vec2 scale) {
        BuiltShape built;
        const std::string why = buildShape(shape, scale, built);
        if (!why.empty()) {
            log::warn("physics: static shape rejected: {}", why);
            return false;
        }
        if (rec.fixture != nullptr) rec.body->DestroyFixture(rec.fixture);
        b2FixtureDef def;
        def.shape = built.used;
        def.isSensor = rec.trigger;
        def.userData.pointer = slot;
        rec.fixture = rec.body->CreateFixture(&def);
        broadphaseMoved = true;
        rec.shape = shape;
        rec.scale = scale;
        rec.coreRadius = built.coreRadius;
        refreshSolid(rec);
        return true;
    }

    StaticId createStatic(const Shape& shape, Vec2 position, float angleDegrees, Vec2 scale, int layer, bool trigger,
                          void* user) {
        if (!finite(position) || !std::isfinite(angleDegrees)) {
            log::warn("physics: static body needs a finite position and angle");
            return {};
        }
        BuiltShape probe;
        if (const std::string why = buildShape(shape, scale, probe); !why.empty()) {
            log::warn("physics: static shape rejected: {}", why);
            return {};
        }
        std::uint32_t slot = 0;
        if (!freeStatics.empty()) {
            slot = freeStatics.back();
            freeStatics.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(statics.size());
            statics.emplace_back();
        }
        StaticRec& rec = statics[slot];
        rec.alive = true;
        rec.generation += 1;
        rec.layer = checkedLayer(layer);
        rec.trigger = trigger;
        rec.enabled = true;
        rec.user = user;
        rec.overlaps.clear();
        rec.fixture = nullptr;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(position);
        def.angle = toRadians(angleDegrees);
        rec.body = world.CreateBody(&def);
        attachFixture(rec, slot, shape, scale);
        ++liveStatics;
        refreshStaticOverlaps(slot);
        return staticIdOf(slot);
    }

    void destroyStatic(StaticId id) {
        StaticRec* rec = findStatic(id);
        if (rec == nullptr) return;
        const std::uint32_t slot = id.index - 1;
        for (std::uint32_t other : rec->overlaps) {
            auto& back = statics[other].overlaps;
            back.erase(std::remove(back.begin(), back.end(), slot), back.end());
        }
        rec->overlaps.clear();
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const PhysicsEvent& e) { return e.staticA == id || e.staticB == id; }),
                      pending.end());
        world.DestroyBody(rec->body);
        rec->body = nullptr;
        rec->fixture = nullptr;
        rec->alive = false;
        rec->user = nullptr;
        freeStatics.push_back(slot);
        --liveStatics;
        gridDirty = true;
        // Balls still naming it see a stale id and drop it silently at their next step.
    }

    // ---- balls

    void emitBall(PhysicsEventKind kind, std::uint32_t ballSlot, const StaticRec& rec, StaticId sid, Vec2 point,
                  Vec2 normal) {
        PhysicsEvent e;
        e.kind = kind;
        e.a = balls[ballSlot].user;
        e.b = rec.user;
        e.point = point;
        e.normal = normal;
        e.ball = {ballSlot + 1, balls[ballSlot].generation};
        e.staticB = sid;
        events.push_back(e);
    }

    static bool contains(const std::vector<StaticId>& ids, StaticId id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    // Moves a ball with its collider on through one step: sweeps, bounces, records the solids it
    // touches and the triggers its path crosses. Returns where it ends.
    Vec2 sweepBall(std::uint32_t slot, float dt) {
        BallRec& ball = balls[slot];
        Vec2 pos = ball.position;
        float remaining = dt;
        // One grid query a step: the whole path of a step lies within |v|·dt of where it starts,
        // since a bounce never speeds a ball up (unless it is bouncier than 1), so every bounce
        // takes its candidates from this list, those whose boxes meet its own segment's box: the
        // very set a query of that box would give. The grid gives them in no particular order, so
        // ties go to the lowest slot and what is reported is put in slot order, whatever the
        // order the bodies were made or moved in.
        const bool oneQuery = ball.bounciness <= 1.0f;
        if (oneQuery) {
            gridQuery(segmentBox(pos, pos, ball.velocity.length() * dt + ball.radius + kQueryMargin));
            std::swap(stepCandidates, candidates);
        }
        for (int hits = 0;;) {
            const Vec2 move = ball.velocity * remaining;
            const float len = move.length();
            const bool moving = len > 1e-9f;
            const Vec2 dir = moving ? move / len : Vec2{};
            const b2AABB box = segmentBox(pos, pos + move, ball.radius + kQueryMargin);
            if (!oneQuery) {
                gridQuery(box);
                std::swap(stepCandidates, candidates);
            }
            triggerCandidates.clear();
            restingSolids.clear();
            std::optional<Contact> best;
            std::uint32_t bestSlot = 0;
            for (std::uint32_t s : stepCandidates) {
                const StaticRec& rec = statics[s];
                if (oneQuery && !b2TestOverlap(box, rec.solid.box)) continue;
                if (!rec.enabled || !collides(rec.layer, ball.layer)) continue;
                if (rec.trigger) {
                    triggerCandidates.push_back(s);
                    continue;
                }
                if (ball.kinematic || !moving) continue;
                const std::optional<Contact> c = sweep(rec, pos, ball.radius, dir, len);
                if (!c || c->deep) continue;  // a ball stuck inside a shape is let out
                if (!c->approaching) {
                    // Resting against or leaving it: still in contact, but no bounce.
                    if (c->fraction <= 0.0f) restingSolids.push_back(s);
                    continue;
                }
                if (!best || c->fraction < best->fraction || (c->fraction == best->fraction && s < bestSlot)) {
                    best = c;
                    bestSlot = s;
                }
            }
            sortSlots(restingSolids);
            for (std::uint32_t s : restingSolids)
                if (!contains(touchedSolids, staticIdOf(s))) touchedSolids.push_back(staticIdOf(s));
            sortSlots(triggerCandidates);
            const Vec2 segmentEnd = best ? pos + move * best->fraction : pos + move;
            for (std::uint32_t s : triggerCandidates) {
                const StaticId sid = staticIdOf(s);
                if (std::any_of(touchedTriggers.begin(), touchedTriggers.end(),
                                [&](const TriggerTouch& t) { return t.id == sid; }))
                    continue;
                // Already inside from the last step: no begin, so no point is needed.
                const bool inside = contains(ball.overlaps, sid);
                Vec2 point, normal;
                if (!pathOverlaps(statics[s], pos, segmentEnd, ball.radius, inside ? nullptr : &point,
                                  inside ? nullptr : &normal))
                    continue;
                touchedTriggers.push_back({sid, s});
                if (!inside) emitBall(PhysicsEventKind::TriggerBegin, slot, statics[s], sid, point, normal);
            }
            if (!best) {
                pos = segmentEnd;
                break;
            }
            pos += dir * std::max(0.0f, best->fraction * len - kSkin);
            const StaticId sid = staticIdOf(bestSlot);
            if (!contains(touchedSolids, sid)) {
                touchedSolids.push_back(sid);
                if (!contains(ball.contacts, sid))
                    emitBall(PhysicsEventKind::CollisionBegin, slot, statics[bestSlot], sid, best->point, best->normal);
            }
            const Vec2 n = best->normal.normalized();
            ball.velocity -= n * ((1.0f + ball.bounciness) * dot(ball.velocity, n));
            keepSpeed(ball);
            remaining *= 1.0f - best->fraction;
            // Out of bounces: wait here for the next step rather than risk passing through.
            if (++hits >= kMaxHitsPerStep || remaining <= 0.0f) break;
        }
        return pos;
    }

    void stepBall(std::uint32_t slot, float dt) {
        BallRec& ball = balls[slot];
        if (!ball.kinematic) ball.velocity += (gravity * ball.gravityScale + ball.force / ball.mass) * dt;
        ball.force = {};
        keepSpeed(ball);
        touchedSolids.clear();
        touchedTriggers.clear();
        endOverlaps.clear();

        ball.position = ball.collider ? sweepBall(slot, dt) : ball.position + ball.velocity * dt;
        const Vec2 pos = ball.position;

        for (const TriggerTouch& t : touchedTriggers)
            if (pathOverlaps(statics[t.slot], pos, pos, ball.radius, nullptr, nullptr)) endOverlaps.push_back(t.id);
        for (StaticId sid : ball.overlaps) {
            const StaticRec* rec = findStatic(sid);
            if (rec != nullptr && !contains(endOverlaps, sid))
                emitBall(PhysicsEventKind::TriggerEnd, slot, *rec, sid, {}, {});
        }
        for (const TriggerTouch& t : touchedTriggers)
            if (!contains(ball.overlaps, t.id) && !contains(endOverlaps, t.id))
                emitBall(PhysicsEventKind::TriggerEnd, slot, statics[t.slot], t.id, {}, {});
        for (StaticId sid : ball.contacts) {
            const StaticRec* rec = findStatic(sid);
            if (rec != nullptr && !contains(touchedSolids, sid))
                emitBall(PhysicsEventKind::CollisionEnd, slot, *rec, sid, {}, {});
        }
        ball.overlaps.assign(endOverlaps.begin(), endOverlaps.end());
        ball.contacts.assign(touchedSolids.begin(), touchedSolids.end());
    }

    void step(float dt) {
        // Box2D keeps every moved proxy in its broadphase's move buffer until a step looks for new
        // contacts, and every body removal scans that buffer: unflushed, a long session of sliding
        // boards grows it without end and slows each brick removal. A zero-time step flushes it
        // (two static bodies never make a contact, so nothing else happens).
        if (broadphaseMoved) {
            world.Step(0.0f, 1, 1);
            broadphaseMoved = false;
        }
        events.clear();
        events.swap(pending);
        if (!std::isfinite(dt) || dt < 0.0f) {
            log::warn("physics: step of {} seconds ignored", dt);
            dt = 0.0f;
        }
        for (std::uint32_t slot = 0; slot < balls.size(); ++slot)
            if (balls[slot].alive) stepBall(slot, dt);
    }

    std::optional<CastHit> circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                      std::uint16_t ignoreLayerMask, bool hitTriggers) const {
        const Vec2 dir = direction.normalized();
        if (!finite(origin) || !std::isfinite(radius) || !std::isfinite(maxDistance) || !finite(dir) ||
            dir.lengthSquared() == 0.0f)
            return std::nullopt;
        const float r = std::max(radius, kMinRadius);
        const float reach = std::clamp(maxDistance, 0.0f, 1e6f);
        const Vec2 move = dir * reach;
        const b2AABB box = segmentBox(origin, origin + move, r + kQueryMargin);
        gridQuery(box);
        std::optional<CastHit> best;
        std::uint32_t bestSlot = 0;
        for (std::uint32_t s : candidates) {
            const StaticRec& rec = statics[s];
            if (!rec.enabled || ((ignoreLayerMask >> rec.layer) & 1u) || (rec.trigger && !hitTriggers)) continue;
            const std::optional<Contact> c = sweep(rec, origin, r, dir, reach);
            if (!c || !(c->approaching || c->deep)) continue;
            const float distance = c->fraction * reach;
            // Candidates come in no particular order: a tie goes to the lowest slot.
            if (best && (distance > best->distance || (distance == best->distance && s > bestSlot))) continue;
            bestSlot = s;
            CastHit hit;
            hit.distance = distance;
            hit.centre = origin + move * c->fraction;
            hit.point = c->deep ? origin : c->point;
            hit.normal = c->deep ? -dir : c->normal;
            hit.user = rec.user;
            hit.body = staticIdOf(s);
            best = hit;
        }
        return best;
    }
};

// ---------------------------------------------------------------- public API

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 gravity) {
    if (!finite(gravity)) {
        log::warn("physics: gravity must be finite");
        return;
    }
    m_impl->gravity = gravity;
}
Vec2 PhysicsWorld::gravity() const { return m_impl->gravity; }

void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
    const int a = Impl::checkedLayer(layerA);
    const int b = Impl::checkedLayer(layerB);
    auto set = [&](int row, int bit) {
        auto& mask = m_impl->collideMask[static_cast<std::size_t>(row)];
        mask =
            collide ? static_cast<std::uint16_t>(mask | (1u << bit)) : static_cast<std::uint16_t>(mask & ~(1u << bit));
    };
    set(a, b);
    set(b, a);
}

void PhysicsWorld::setLayerBallSpeed(int layer, float speed) {
    if (layer < 0 || layer >= kLayerCount) {
        log::warn("physics: ball speed for layer {} outside 0..{} ignored", layer, kLayerCount - 1);
        return;
    }
    if (!std::isfinite(speed) || speed < 0.0f) {
        log::warn("physics: ball speed {} for layer {} ignored", speed, layer);
        return;
    }
    float& kept = m_impl->layerSpeed[static_cast<std::size_t>(layer)];
    if (kept == speed) return;
    kept = speed;
    for (Impl::BallRec& ball : m_impl->balls)
        if (ball.alive && ball.layer == layer) m_impl->keepSpeed(ball);
}

float PhysicsWorld::layerBallSpeed(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return 0.0f;
    return m_impl->layerSpeed[static_cast<std::size_t>(layer)];
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return m_impl->collides(layerA, layerB);
}

StaticId PhysicsWorld::createStatic(const Shape& shape, Vec2 position, float angleDegrees, Vec2 scale, int layer,
                                    bool trigger, void* user) {
    return m_impl->createStatic(shape, position, angleDegrees, scale, layer, trigger, user);
}

void PhysicsWorld::destroyStatic(StaticId id) { m_impl->destroyStatic(id); }
bool PhysicsWorld::staticValid(StaticId id) const { return m_impl->findStatic(id) != nullptr; }

void PhysicsWorld::setStaticTransform(StaticId id, Vec2 position, float angleDegrees) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    if (!finite(position) || !std::isfinite(angleDegrees)) {
        log::warn("physics: static transform must be finite");
        return;
    }
    rec->body->SetTransform(toB2(position), toRadians(angleDegrees));
    m_impl->broadphaseMoved = true;
    m_impl->refreshSolid(*rec);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticScale(StaticId id, Vec2 scale) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    const Shape shape = rec->shape;
    if (m_impl->attachFixture(*rec, id.index - 1, shape, scale)) m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticEnabled(StaticId id, bool enabled) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr || rec->enabled == enabled) return;
    rec->enabled = enabled;
    rec->body->SetEnabled(enabled);
    m_impl->broadphaseMoved = true;
    m_impl->gridDirty = true;
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticLayer(StaticId id, int layer) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    rec->layer = Impl::checkedLayer(layer);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticTrigger(StaticId id, bool trigger) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr || rec->trigger == trigger) return;
    rec->trigger = trigger;
    rec->fixture->SetSensor(trigger);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

Vec2 PhysicsWorld::staticPosition(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? fromB2(rec->body->GetPosition()) : Vec2{};
}

float PhysicsWorld::staticAngle(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? rec->body->GetAngle() * 180.0f / kPi : 0.0f;
}

bool PhysicsWorld::staticEnabled(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr && rec->enabled;
}

int PhysicsWorld::staticLayer(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? rec->layer : 0;
}

bool PhysicsWorld::staticTrigger(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr && rec->trigger;
}

void* PhysicsWorld::staticUser(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? rec->user : nullptr;
}

BallId PhysicsWorld::createBall(Vec2 position, float radius, int layer, void* user) {
    if (!finite(position) || !std::isfinite(radius) || radius <= 0.0f) {
        log::warn("physics: ball needs a finite position and a positive radius");
        return {};
    }
    std::uint32_t slot = 0;
    if (!m_impl->freeBalls.empty()) {
        slot = m_impl->freeBalls.back();
        m_impl->freeBalls.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_impl->balls.size());
        m_impl->balls.emplace_back();
    }
    Impl::BallRec& ball = m_impl->balls[slot];
    const std::uint32_t generation = ball.generation + 1;
    ball = Impl::BallRec{};
    ball.generation = generation;
    ball.alive = true;
    ball.position = position;
    ball.radius = std::max(radius, kMinRadius);
    ball.layer = Impl::checkedLayer(layer);
    ball.user = user;
    ++m_impl->liveBalls;
    return {slot + 1, generation};
}

void PhysicsWorld::destroyBall(BallId id) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    ball->alive = false;
    ball->user = nullptr;
    m_impl->freeBalls.push_back(id.index - 1);
    --m_impl->liveBalls;
}

bool PhysicsWorld::ballValid(BallId id) const { return m_impl->findBall(id) != nullptr; }

// Getters return a neutral value for a stale id; setters ignore it.
Vec2 PhysicsWorld::ballPosition(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->position : Vec2{};
}

Vec2 PhysicsWorld::ballVelocity(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->velocity : Vec2{};
}

float PhysicsWorld::ballGravityScale(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->gravityScale : 0.0f;
}

bool PhysicsWorld::ballKinematic(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr && ball->kinematic;
}

float PhysicsWorld::ballMass(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->mass : 0.0f;
}

bool PhysicsWorld::ballColliderEnabled(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr && ball->collider;
}

float PhysicsWorld::ballBounciness(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->bounciness : 0.0f;
}

float PhysicsWorld::ballRadius(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->radius : 0.0f;
}

int PhysicsWorld::ballLayer(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->layer : 0;
}

void* PhysicsWorld::ballUser(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->user : nullptr;
}

void PhysicsWorld::setBallPosition(BallId id, Vec2 position) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!finite(position)) {
        log::warn("physics: ball position must be finite");
        return;
    }
    ball->position = position;
}

void PhysicsWorld::setBallVelocity(BallId id, Vec2 velocity) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!finite(velocity)) {
        log::warn("physics: ball velocity must be finite");
        return;
    }
    ball->velocity = velocity;
}

void PhysicsWorld::setBallGravityScale(BallId id, float scale) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball != nullptr && std::isfinite(scale)) ball->gravityScale = scale;
}

void PhysicsWorld::setBallKinematic(BallId id, bool kinematic) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->kinematic = kinematic;
}

void PhysicsWorld::addBallForce(BallId id, Vec2 force) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!finite(force)) {
        log::warn("physics: ball force must be finite");
        return;
    }
    ball->force += force;
}

void PhysicsWorld::setBallMass(BallId id, float mass) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!std::isfinite(mass) || mass <= 0.0f) {
        log::warn("physics: ball mass must be positive, got {}", mass);
        return;
    }
    ball->mass = mass;
}

void PhysicsWorld::setBallColliderEnabled(BallId id, bool enabled) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->collider = enabled;
}

void PhysicsWorld::setBallBounciness(BallId id, float bounciness) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball != nullptr && std::isfinite(bounciness)) ball->bounciness = std::clamp(bounciness, 0.0f, 1.0f);
}

void PhysicsWorld::setBallRadius(BallId id, float radius) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!std::isfinite(radius) || radius <= 0.0f) {
        log::warn("physics: ball radius must be positive, got {}", radius);
        return;
    }
    ball->radius = std::max(radius, kMinRadius);
}

void PhysicsWorld::setBallLayer(BallId id, int layer) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->layer = Impl::checkedLayer(layer);
}

std::size_t PhysicsWorld::staticCount() const { return m_impl->liveStatics; }
std::size_t PhysicsWorld::ballCount() const { return m_impl->liveBalls; }

void PhysicsWorld::step(float dt) { m_impl->step(dt); }
const std::vector<PhysicsEvent>& PhysicsWorld::events() const { return m_impl->events; }

void PhysicsWorld::clearEvents() {
    m_impl->events.clear();
    m_impl->pending.clear();
}

std::optional<CastHit> PhysicsWorld::circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                                std::uint16_t ignoreLayerMask, bool hitTriggers) const {
    return m_impl->circleCast(origin, radius, direction, maxDistance, ignoreLayerMask, hitTriggers);
}

}  // namespace rf
