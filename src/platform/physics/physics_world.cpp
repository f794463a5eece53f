// The physics world's public API: argument checks and thin wrappers over Impl, whose parts live
// in static_bodies.cpp, ball_step.cpp and circle_cast.cpp (see physics_world_impl.h).
#include "platform/physics/physics_world.h"

#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/physics_world_impl.h"

namespace rf {

using namespace physics_internal;

// ---------------------------------------------------------------- public API

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}
// Defaulted here and not in the header, because unique_ptr can only delete an Impl whose full
// definition is visible.
PhysicsWorld::~PhysicsWorld() = default;

// A NaN or infinite gravity is refused as a whole and the previous value stays in force.
void PhysicsWorld::setGravity(Vec2 gravity) {
    if (!finite(gravity)) {
        log::warn("physics: gravity must be finite");
        return;
    }
    m_impl->gravity = gravity;
}
Vec2 PhysicsWorld::gravity() const { return m_impl->gravity; }

// The relation is kept symmetric: row a holds bit b and row b holds bit a, so a lookup gives the
// same answer in either order. Switching off layers 2 and 5 clears bit 5 in row 2 and bit 2 in row
// 5. With equal layers the second write simply repeats the first.
void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
    const int a = Impl::checkedLayer(layerA);
    const int b = Impl::checkedLayer(layerB);
    auto set = [&](int row, int bit) {
        auto& mask = m_impl->collideMask[static_cast<std::size_t>(row)];
        // The shift and the bitwise operators work in a wider type than the 16-bit row, hence the
        // casts back.
        mask =
            collide ? static_cast<std::uint16_t>(mask | (1u << bit)) : static_cast<std::uint16_t>(mask & ~(1u << bit));
    };
    set(a, b);
    set(b, a);
    // Only the version counts up. The grid finds bodies by their boxes, which a layer rule does
    // not change, so it is not marked dirty.
    ++m_impl->gridVersion;  // the balls' near lists keep only what their layers collide with
}

// An out-of-range layer answers false here; the check also keeps the row index and the shift in
// collides() within bounds.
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

// A stale id returns silently before the arguments are looked at, so only a live body can cause
// the warning.
void PhysicsWorld::setStaticTransform(StaticId id, Vec2 position, float angleDegrees) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    if (!finite(position) || !std::isfinite(angleDegrees)) {
        log::warn("physics: static transform must be finite");
        return;
    }
    // The body has to move first: the world-space copy and the overlap test that follow both
    // depend on its new transform. Ids count from one, so the slot passed on is index - 1.
    rec->body->SetTransform(toB2(position), toRadians(angleDegrees));
    m_impl->broadphaseMoved = true;
    m_impl->refreshSolid(id.index - 1);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticScale(StaticId id, Vec2 scale) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    // A copy, so that the shape handed to attachFixture is not a reference into the very record it
    // is rebuilding.
    const Shape shape = rec->shape;
    // Overlaps are tested again only when a new fixture was really attached; after a refused scale
    // the old ones still hold.
    if (m_impl->attachFixture(*rec, id.index - 1, shape, scale)) m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticEnabled(StaticId id, bool enabled) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    // Setting the same state again stops here, which spares a grid rebuild and keeps the balls'
    // near lists valid.
    if (rec == nullptr || rec->enabled == enabled) return;
    // The record's flag is set before refreshHot, which reflects it in the slot's short record: a
    // disabled body gets layer bit 0 and stops being a candidate for balls.
    rec->enabled = enabled;
    rec->body->SetEnabled(enabled);
    m_impl->broadphaseMoved = true;
    m_impl->refreshHot(id.index - 1);
    // Needed here but not for a layer or trigger change, since the grid hands out enabled bodies
    // only and so its contents change.
    m_impl->gridChanged();
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticLayer(StaticId id, int layer) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr) return;
    rec->layer = Impl::checkedLayer(layer);
    // The balls' near lists were filtered by the old layer, and refreshHot makes them be taken
    // again.
    m_impl->refreshHot(id.index - 1);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

void PhysicsWorld::setStaticTrigger(StaticId id, bool trigger) {
    Impl::StaticRec* rec = m_impl->findStatic(id);
    if (rec == nullptr || rec->trigger == trigger) return;
    rec->trigger = trigger;
    // The flag lives in three places: the record, the Box2D fixture and the short record the ball
    // loop reads. All three must agree before overlaps are tested again.
    rec->fixture->SetSensor(trigger);
    m_impl->refreshHot(id.index - 1);
    m_impl->refreshStaticOverlaps(id.index - 1);
}

Vec2 PhysicsWorld::staticPosition(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    return rec != nullptr ? fromB2(rec->body->GetPosition()) : Vec2{};
}

float PhysicsWorld::staticAngle(StaticId id) const {
    const Impl::StaticRec* rec = m_impl->findStatic(id);
    // Box2D does not wrap angles, so a body turned to 450 degrees reads back as about 450, not 90.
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

// Takes the most recently freed slot if there is one, otherwise grows the list. Nothing is changed
// until the arguments have passed.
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
    // Taken only after the list may have grown, since growing can move every record.
    Impl::BallRec& ball = m_impl->balls[slot];
    // Read before the reset below wipes it. A new slot 0 gives id {1, 1}; once destroyed and
    // reused it gives {1, 2}, so findBall turns the old id away.
    const std::uint32_t generation = ball.generation + 1;
    // Clears everything the slot's former ball left behind, including its contacts, overlaps and
    // near list.
    ball = Impl::BallRec{};
    ball.generation = generation;
    ball.alive = true;
    ball.position = position;
    ball.radius = std::max(radius, kMinRadius);
    ball.layer = static_cast<std::uint8_t>(Impl::checkedLayer(layer));
    ball.user = user;
    ++m_impl->liveBalls;
    return {slot + 1, generation};
}

void PhysicsWorld::destroyBall(BallId id) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    // The generation stays as it is until the slot is reused; until then this flag is what makes
    // the old id stale. It also makes a second destroy return early, so a slot cannot enter the
    // free list twice.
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

// A stale id gives 0, which differs from the default scale of 1 that a live ball starts with.
float PhysicsWorld::ballGravityScale(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr ? ball->gravityScale : 0.0f;
}

bool PhysicsWorld::ballKinematic(BallId id) const {
    const Impl::BallRec* ball = m_impl->findBall(id);
    return ball != nullptr && ball->kinematic;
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
    // Velocity and recorded contacts are kept. The near list needs no reset, because it is used
    // only while the step's whole reach lies inside its box.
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
    // A value that is not finite is dropped without a warning, unlike a bad position or velocity.
    // Negative scales are accepted and make the ball fall upwards.
    if (ball != nullptr && std::isfinite(scale)) ball->gravityScale = scale;
}

void PhysicsWorld::setBallKinematic(BallId id, bool kinematic) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->kinematic = kinematic;
}

void PhysicsWorld::setBallColliderEnabled(BallId id, bool enabled) {
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->collider = enabled;
}

void PhysicsWorld::setBallBounciness(BallId id, float bounciness) {
    Impl::BallRec* ball = m_impl->findBall(id);
    // The finite check comes first because clamp would let NaN through. A value of 1.5 is stored
    // as 1, so a bounce adds no speed.
    if (ball != nullptr && std::isfinite(bounciness)) ball->bounciness = std::clamp(bounciness, 0.0f, 1.0f);
}

void PhysicsWorld::setBallRadius(BallId id, float radius) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    if (!std::isfinite(radius) || radius <= 0.0f) {
        log::warn("physics: ball radius must be positive, got {}", radius);
        return;
    }
    // Zero and negative radii were refused above, while a tiny positive one is raised: 0.001
    // becomes 0.01.
    ball->radius = std::max(radius, kMinRadius);
}

void PhysicsWorld::setBallLayer(BallId id, int layer) {
    Impl::BallRec* ball = m_impl->findBall(id);
    if (ball == nullptr) return;
    ball->layer = static_cast<std::uint8_t>(Impl::checkedLayer(layer));
    // Zero never matches, as gridVersion starts at 1 and only counts up.
    ball->nearVersion = 0;  // its near list holds what the old layer collided with
}

void PhysicsWorld::setStaticEventKinds(StaticId id, std::uint8_t kinds) {
    // Goes through setStaticKinds, not a plain assignment, to keep the tally of bodies listening
    // for collision ends right. Bits above the four known kinds are masked off.
    if (Impl::StaticRec* rec = m_impl->findStatic(id)) m_impl->setStaticKinds(*rec, kinds & Impl::kAllEventKinds);
}

void PhysicsWorld::setBallEventKinds(BallId id, std::uint8_t kinds) {
    // No tally is kept for balls, so a plain assignment is enough.
    if (Impl::BallRec* ball = m_impl->findBall(id)) ball->eventKinds = kinds & Impl::kAllEventKinds;
}

// The callback must not create balls: that can reallocate the list this loop is walking. Freed
// slots stay in the list and are skipped.
void PhysicsWorld::visitBalls(void (*visit)(void* user, Vec2 position, void* context), void* context) const {
    for (const Impl::BallRec& ball : m_impl->balls)
        if (ball.alive) visit(ball.user, ball.position, context);
}

// Counted separately because the slot lists also hold dead slots awaiting reuse, so their sizes
// would be too high.
std::size_t PhysicsWorld::staticCount() const { return m_impl->liveStatics; }
std::size_t PhysicsWorld::ballCount() const { return m_impl->liveBalls; }

void PhysicsWorld::step(float dt) { m_impl->step(dt); }
const std::vector<PhysicsEvent>& PhysicsWorld::events() const { return m_impl->events; }

void PhysicsWorld::takeEvents(std::vector<PhysicsEvent>& out) {
    // Emptied before the swap; otherwise the caller's old reports would become the world's current
    // events. Reports still queued in pending are not handed over.
    out.clear();
    out.swap(m_impl->events);
}

void PhysicsWorld::clearEvents() {
    m_impl->events.clear();
    // Without this, changes to static bodies made since the last step would still be reported by
    // the next one.
    m_impl->pending.clear();
}

std::optional<CastHit> PhysicsWorld::circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                                std::uint16_t ignoreLayerMask, bool hitTriggers) const {
    return m_impl->circleCast(origin, radius, direction, maxDistance, ignoreLayerMask, hitTriggers);
}

}  // namespace rf
