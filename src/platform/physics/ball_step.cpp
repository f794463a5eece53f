// The step: every ball swept along its velocity against the static fixtures near it, bounced off
// the nearest solid it meets, and its collision and trigger reports queued in a stable order.
#include <box2d/b2_distance.h>

#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/physics_world_impl.h"

namespace rf {

using namespace physics_internal;

void PhysicsWorld::Impl::pushBallEvent(PhysicsEventKind kind, std::uint32_t ballSlot, const StaticRec& rec,
                                       StaticId sid, Vec2 point, Vec2 normal) {
    const BallRec& ball = balls[ballSlot];
    PhysicsEvent e;
    e.kind = kind;
    e.a = ball.user;
    e.b = rec.user;
    e.point = point;
    e.normal = normal;
    e.ball = {ballSlot + 1, ball.generation};
    e.staticB = sid;
    events.push_back(e);
}

bool PhysicsWorld::Impl::pathOverlaps(const StaticRec& rec, Vec2 a, Vec2 b, float radius, Vec2* point, Vec2* normal) {
    // Most candidates are plainly apart, and a path plainly inside needs Box2D only for the
    // point; it settles the rest.
    if (pathGapBound(rec.solid, a, b) >= radius + kCullMargin) return false;
    if (point == nullptr && std::min(gapTo(rec.solid, a, radius), gapTo(rec.solid, b, radius)) < radius - kCullMargin)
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

void PhysicsWorld::Impl::refreshNear(BallRec& ball, float reach) {
    ball.nearBox = segmentBox(ball.position, ball.position, reach * kNearSteps + ball.radius + kQueryMargin);
    ball.nearVersion = gridVersion;
    gridQuery(ball.nearBox, nearSlots);
    // Only what the ball's layer collides with: a change of either layer, or of the table, counts
    // up gridVersion or forgets the list.
    const std::uint16_t mask = collideMask[ball.layer];
    ball.near.clear();
    for (std::uint32_t s : nearSlots)
        if (hot[s].layerBit & mask) ball.near.push_back({packBox(hot[s].box), s, hot[s].trigger});
}

// Moves a ball with its collider on through one step: sweeps, bounces, records the solids it
// touches and the triggers its path crosses. Returns where it ends.
Vec2 PhysicsWorld::Impl::sweepBall(std::uint32_t slot, float dt) {
    BallRec& ball = balls[slot];
    Vec2 pos = ball.position;
    Vec2 velocity = ball.velocity;
    const float radius = ball.radius;
    // The whole path of a step lies within |v|·dt of where it starts, since a bounce never speeds
    // a ball up (bounciness is at most 1), so every bounce takes its candidates from the ball's
    // near list: those whose boxes meet both the box of that reach and its own segment's box, the
    // very set a query of that reach would give and then the segment would keep. They come in no
    // particular order, so ties go to the lowest slot and what is reported is put in slot order,
    // whatever the order the bodies were made or moved in.
    const float reach = velocity.length() * dt;
    const b2AABB reachBox = segmentBox(pos, pos, reach + radius + kQueryMargin);
    if (ball.nearVersion != gridVersion || !ball.nearBox.Contains(reachBox)) refreshNear(ball, reach);
    const Candidate* const near = ball.near.data();
    const std::size_t count = ball.near.size();
    if (count == 0) return pos + velocity * dt;
    if (slotScratch.size() < 2 * count) {
        slotScratch.resize(2 * count);
        nearScratch.resize(count);
    }
    const PackedBox reachQuery = packQuery(reachBox);
    // The resting solids and the triggers of one bounce are some of the near list: room for all of
    // them is room enough, and plain arrays keep the loop below in registers.
    std::uint32_t* const resting = slotScratch.data();
    std::uint32_t* const triggers = resting + count;
    const bool solid = !ball.kinematic;
    float remaining = dt;
    // The solid the ball has just bounced off and clearly leaves: the convex shape lies wholly
    // behind the surface it leaves, so the rest of the step cannot meet it again, and it already
    // counts as touched.
    std::uint32_t left = kNoSlot;
    for (int hits = 0;;) {
        const Vec2 move = velocity * remaining;
        const float len = move.length();
        const bool moving = len > 1e-9f;
        const Vec2 dir = moving ? move / len : Vec2{};
        // First the near entries whose boxes meet this segment's box, without branches: most do not.
        const PackedBox query = bothQueries(packQuery(segmentBox(pos, pos + move, radius + kQueryMargin)), reachQuery);
        std::uint32_t* const met = nearScratch.data();
        std::size_t metCount = 0;
        for (std::size_t i = 0; i < count; ++i) {
            met[metCount] = static_cast<std::uint32_t>(i);
            metCount += static_cast<std::size_t>(meets(near[i].box, query));
        }
        std::size_t restingCount = 0, triggerCount = 0;
        Contact best;
        std::uint32_t bestSlot = kNoSlot;
        for (std::size_t k = 0; k < metCount; ++k) {
            const Candidate& cand = near[met[k]];
            const std::uint32_t s = cand.slot;
            if (s == left) continue;
            if (cand.trigger) {
                triggers[triggerCount++] = s;
                continue;
            }
            if (!solid || !moving) continue;
            const std::optional<Contact> c = sweep(statics[s], pos, radius, dir, len);
            if (!c || c->deep) continue;  // a ball stuck inside a shape is let out
            if (!c->approaching) {
                // Resting against or leaving it: still in contact, but no bounce.
                if (c->fraction <= 0.0f) resting[restingCount++] = s;
                continue;
            }
            if (bestSlot == kNoSlot || c->fraction < best.fraction || (c->fraction == best.fraction && s < bestSlot)) {
                best = *c;
                bestSlot = s;
            }
        }
        if (restingCount > 0) {
            sortSlots(resting, restingCount);
            for (std::size_t i = 0; i < restingCount; ++i) touchSolid(staticIdOf(resting[i]));
        }
        const bool hit = bestSlot != kNoSlot;
        const Vec2 segmentEnd = hit ? pos + move * best.fraction : pos + move;
        if (triggerCount > 0) {
            sortSlots(triggers, triggerCount);
            for (std::size_t i = 0; i < triggerCount; ++i) touchTrigger(slot, triggers[i], pos, segmentEnd);
        }
        if (!hit) {
            pos = segmentEnd;
            break;
        }
        pos += dir * std::max(0.0f, best.fraction * len - kSkin);
        const StaticId sid = staticIdOf(bestSlot);
        if (touchSolid(sid) && !contains(ball.contacts, sid))
            emitBall(PhysicsEventKind::CollisionBegin, slot, statics[bestSlot], sid, best.point, best.normal);
        const Vec2 n = best.normal.normalized();
        velocity -= n * ((1.0f + ball.bounciness) * dot(velocity, n));
        // Leaving by more than the rounding of the normals can tilt the surface (a corner's normal
        // at the hit and at the point kept off it differ by about kSkin / radius).
        const float away = dot(velocity, n);
        left = away > 0.0f && away * away > kLeaveDotSquared * velocity.lengthSquared() ? bestSlot : kNoSlot;
        remaining *= 1.0f - best.fraction;
        // Out of bounces: wait here for the next step rather than risk passing through.
        if (++hits >= kMaxHitsPerStep || remaining <= 0.0f) break;
    }
    ball.velocity = velocity;
    return pos;
}

void PhysicsWorld::Impl::touchTrigger(std::uint32_t ballSlot, std::uint32_t s, Vec2 from, Vec2 to) {
    const BallRec& ball = balls[ballSlot];
    const StaticId sid = staticIdOf(s);
    if (std::any_of(touchedTriggers.begin(), touchedTriggers.end(), [&](const TriggerTouch& t) { return t.id == sid; }))
        return;
    // Already inside from the last step: no begin, so no point is needed.
    const bool inside = contains(ball.overlaps, sid);
    Vec2 point, normal;
    if (!pathOverlaps(statics[s], from, to, ball.radius, inside ? nullptr : &point, inside ? nullptr : &normal)) return;
    touchedTriggers.push_back({sid, s});
    if (!inside) emitBall(PhysicsEventKind::TriggerBegin, ballSlot, statics[s], sid, point, normal);
}

void PhysicsWorld::Impl::stepBall(std::uint32_t slot, float dt) {
    BallRec& ball = balls[slot];
    if (!ball.kinematic && ball.gravityScale != 0.0f) ball.velocity += gravity * ball.gravityScale * dt;
    touchedSolids.clear();
    touchedTriggers.clear();

    ball.position = ball.collider ? sweepBall(slot, dt) : ball.position + ball.velocity * dt;
    const Vec2 pos = ball.position;

    if (!touchedTriggers.empty() || !ball.overlaps.empty()) {
        endOverlaps.clear();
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
        ball.overlaps.assign(endOverlaps.begin(), endOverlaps.end());
    }
    if (staticsHearingCollisionEnd > 0 || reports(ball.eventKinds, PhysicsEventKind::CollisionEnd))
        for (StaticId sid : ball.contacts) {
            if (contains(touchedSolids, sid)) continue;
            if (const StaticRec* rec = findStatic(sid))
                emitBall(PhysicsEventKind::CollisionEnd, slot, *rec, sid, {}, {});
        }
    if (!touchedSolids.empty() || !ball.contacts.empty())
        ball.contacts.assign(touchedSolids.begin(), touchedSolids.end());
}

void PhysicsWorld::Impl::step(float dt) {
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

}  // namespace rf
