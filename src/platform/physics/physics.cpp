/*
 * Mirrors scene components into the physics world and carries the results back to their objects.
 * Components register when created and leave when destroyed; in between, sync() compares the
 * values last sent with the object's present state and passes on the differences. A step syncs,
 * advances the world, moves the objects of the balls named in its events, then calls the contact
 * handlers; physicsStepsDone() moves the objects of the remaining balls. Transform versions settle
 * who wins: if an object's version differs from the stored one, something other than the
 * write-back changed it, and the ball follows the object.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace rf {

namespace {
// A collider takes part in physics while it is enabled on an active object that has not been
// removed yet; a destroyed object keeps its collider until the end of the frame.
bool livePhysics(const Component& c) {
    const SceneObject& o = c.object();
    return c.enabled() && o.activeInHierarchy() && isComponentAlive(&c);
}

std::uint8_t hookOf(PhysicsEventKind kind) {
    switch (kind) {
        case PhysicsEventKind::CollisionBegin:
            return Component::kCollisionBeginHook;
        case PhysicsEventKind::CollisionEnd:
            return Component::kCollisionEndHook;
        case PhysicsEventKind::TriggerBegin:
            return Component::kTriggerBeginHook;
        case PhysicsEventKind::TriggerEnd:
            return Component::kTriggerEndHook;
    }
    // Reached only for a kind not handled above. The full mask matches any hook, but deliver() has
    // no case for such a kind and so calls nothing.
    return Component::kAllHooks;
}
}  // namespace

// Translates hook bits into kind bits, which are numbered separately: a kind whose enum value is 2
// sets 1u << 2 = 4, whatever its hook bit is.
std::uint8_t PhysicsSystem::eventKindsOf(const SceneObject& o) {
    std::uint8_t kinds = 0;
    for (const PhysicsEventKind kind : {PhysicsEventKind::CollisionBegin, PhysicsEventKind::CollisionEnd,
                                        PhysicsEventKind::TriggerBegin, PhysicsEventKind::TriggerEnd})
        if (o.componentHooks() & hookOf(kind)) kinds |= static_cast<std::uint8_t>(1u << static_cast<int>(kind));
    return kinds;
}

SceneObject& CircleCastHit::object() const { return collider->object(); }
const std::string& CircleCastHit::tag() const { return collider->object().tag(); }

PhysicsSystem& physics() {
    Engine& engine = Engine::current();
    if (auto* s = engine.system<PhysicsSystem>()) return *s;
    return engine.addSystem<PhysicsSystem>();
}

PhysicsSystem::PhysicsSystem() {
    // Balls never touch balls; the world never tests them against each other anyway, and these
    // two layers hold nothing else.
    world_.setLayersCollide(kLayerBall, kLayerBall, false);
    world_.setLayersCollide(kLayerBall, kLayerSmallBall, false);
    world_.setLayersCollide(kLayerSmallBall, kLayerSmallBall, false);
}

void PhysicsSystem::add(Collider& c) { colliders_.push_back(&c); }
void PhysicsSystem::remove(Collider& c) {
    // A collider that was never synced has a null id and no body to destroy; it only leaves the
    // list.
    if (!c.id_.isNull()) world_.destroyStatic(c.id_);
    c.id_ = {};
    std::erase(colliders_, &c);
}
void PhysicsSystem::add(BallBody& b) { balls_.push_back(&b); }
void PhysicsSystem::remove(BallBody& b) {
    if (!b.id_.isNull()) world_.destroyBall(b.id_);
    b.id_ = {};
    std::erase(balls_, &b);
}

// Inline: the frame's last step ends with one for every ball.
[[gnu::always_inline]] inline void PhysicsSystem::writeBack(BallBody& b) {
    if (!b.id_.isNull()) writeBack(b, world_.ballPosition(b.id_));
}

[[gnu::always_inline]] inline void PhysicsSystem::writeBack(BallBody& b, Vec2 p) {
    SceneObject& o = b.object();
    // A differing version means the object was changed since the last sync or write-back, so its
    // place must not be overwritten.
    if (o.transformVersion() != b.syncedVersion_) return;
    const Vec3 old = o.position();
    // The world is flat, so the object keeps its own z.
    o.setPosition({p.x, p.y, old.z});
    // Read again after the move. Otherwise the next sync() would take this write for a move by
    // game code and teleport the ball.
    b.syncedVersion_ = o.transformVersion();
}

void PhysicsSystem::sync() {
    for (Collider* c : colliders_) {
        SceneObject& o = c->object();
        const bool live = livePhysics(*c);
        const std::uint64_t version = o.transformVersion();
        // A changed shape is not edited in place: the old body is destroyed and a new one made
        // from the present state. A null id also leads here, so a creation that gave no body is
        // tried again at each sync.
        if (c->id_.isNull() || c->dirtyShape_) {
            if (!c->id_.isNull()) world_.destroyStatic(c->id_);
            const Vec3 s = o.worldScale();
            c->id_ =
                world_.createStatic(c->shape_, o.position().xy(), o.rotation(), {s.x, s.y}, o.layer(), c->trigger_, c);
            c->dirtyShape_ = false;
            c->syncedVersion_ = version;
            c->syncedScale_ = s;
            c->syncedLayer_ = o.layer();
            c->syncedTrigger_ = c->trigger_;
            // Recorded as enabled whatever `live` says, so that for a collider that is not live
            // the last comparison below differs and disables the new body in the same pass.
            c->syncedEnabled_ = true;
            if (c->id_.isNull()) continue;
            c->syncedHooks_ = o.componentHooks();
            world_.setStaticEventKinds(c->id_, eventKindsOf(o));
        }
        if (c->syncedHooks_ != o.componentHooks()) {
            c->syncedHooks_ = o.componentHooks();
            world_.setStaticEventKinds(c->id_, eventKindsOf(o));
        }
        if (c->syncedVersion_ != version) {
            c->syncedVersion_ = version;
            const Vec3 s = o.worldScale();
            // The version tells that the transform changed, not which part, so the scale is
            // compared separately and a plain move does not send it again.
            if (!(s == c->syncedScale_)) {
                c->syncedScale_ = s;
                world_.setStaticScale(c->id_, {s.x, s.y});
            }
            world_.setStaticTransform(c->id_, o.position().xy(), o.rotation());
        }
        if (c->syncedLayer_ != o.layer()) {
            c->syncedLayer_ = o.layer();
            world_.setStaticLayer(c->id_, o.layer());
        }
        if (c->syncedTrigger_ != c->trigger_) {
            c->syncedTrigger_ = c->trigger_;
            world_.setStaticTrigger(c->id_, c->trigger_);
        }
        if (c->syncedEnabled_ != live) {
            c->syncedEnabled_ = live;
            world_.setStaticEnabled(c->id_, live);
        }
    }
    for (BallBody* b : balls_) {
        SceneObject& o = b->object();
        const bool live = livePhysics(*b);
        // Unlike a collider, which stays in the world disabled, a ball that is not live is taken
        // out. Its position and velocity must be saved before destroyBall(), while the id still
        // finds them.
        if (!live) {
            if (!b->id_.isNull()) {
                writeBack(*b);
                b->velocity_ = world_.ballVelocity(b->id_);
                world_.destroyBall(b->id_);
                b->id_ = {};
            }
            continue;
        }
        // A ball stays a circle, so only the x scale counts, without its sign: radius 0.25 at
        // scale -2 gives 0.5.
        const float scale = std::abs(o.worldScale().x);
        if (b->id_.isNull()) {
            b->id_ = world_.createBall(o.position().xy(), b->radius_ * scale, o.layer(), b);
            // The setters only store their values while there is no ball, so everything stored is
            // handed over here, for a first creation and for a return after being inactive.
            world_.setBallVelocity(b->id_, b->velocity_);
            world_.setBallGravityScale(b->id_, b->gravityScale_);
            world_.setBallKinematic(b->id_, b->kinematic_);
            world_.setBallColliderEnabled(b->id_, b->colliderEnabled_);
            world_.setBallBounciness(b->id_, b->material_.bounciness);
            b->syncedVersion_ = o.transformVersion();
            b->syncedScale_ = scale;
            b->syncedLayer_ = o.layer();
            b->syncedHooks_ = o.componentHooks();
            world_.setBallEventKinds(b->id_, eventKindsOf(o));
            continue;
        }
        if (b->syncedHooks_ != o.componentHooks()) {
            b->syncedHooks_ = o.componentHooks();
            world_.setBallEventKinds(b->id_, eventKindsOf(o));
        }
        if (b->syncedVersion_ != o.transformVersion()) {
            world_.setBallPosition(b->id_, o.position().xy());
            b->syncedVersion_ = o.transformVersion();
        }
        if (b->syncedScale_ != scale) {
            b->syncedScale_ = scale;
            world_.setBallRadius(b->id_, b->radius_ * scale);
        }
        if (b->syncedLayer_ != o.layer()) {
            b->syncedLayer_ = o.layer();
            world_.setBallLayer(b->id_, o.layer());
        }
    }
}

void PhysicsSystem::physicsStep(float dt) {
    sync();
    world_.step(dt);
    // Handlers may destroy objects or create colliders: they run on the reports taken out of the
    // world, whose buffers the two sides swap from step to step.
    world_.takeEvents(delivering_);
    // After the swap the world holds the list delivered earlier; emptying it keeps old reports
    // from coming round again.
    world_.clearEvents();
    // A separate pass before any delivery, so the first handler already finds every ball named in
    // this step moved, not just the one in its own contact.
    for (const PhysicsEvent& e : delivering_)
        if (!e.ball.isNull() && e.a) writeBack(*static_cast<BallBody*>(e.a));
    for (const PhysicsEvent& e : delivering_) deliver(e);
}

void PhysicsSystem::physicsStepsDone() {
    // Every ball in the world is a body of this system's: walked in the world's order, without a
    // look-up per ball. Each writes its own object only.
    world_.visitBalls(
        [](void* user, Vec2 position, void* self) {
            if (user) static_cast<PhysicsSystem*>(self)->writeBack(*static_cast<BallBody*>(user), position);
        },
        this);
}

void PhysicsSystem::deliver(const PhysicsEvent& e) {
    auto* ca = static_cast<Component*>(e.a);
    auto* cb = static_cast<Component*>(e.b);
    // A handler of an earlier event may have removed either side, so both are checked before their
    // objects are touched. If one is gone, neither side is told.
    if (!ca || !cb || !isComponentAlive(ca) || !isComponentAlive(cb)) return;
    SceneObject& oa = ca->object();
    SceneObject& ob = cb->object();
    const std::uint8_t hook = hookOf(e.kind);
    const auto send = [&e, hook](SceneObject& self, SceneObject& other, Component* otherCollider, Vec2 normal) {
        if (!(self.componentHooks() & hook)) return;
        Contact contact{&other, otherCollider, other.tag(), e.point, normal};
        const auto& comps = self.components();
        // Walked by index with the size read each time, because a handler may add components and
        // make the vector reallocate.
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            // Checked just before each call, so a handler that disables a later component or
            // deactivates the object silences the calls that would follow.
            if (!(c->hooks() & hook) || !livePhysics(*c)) continue;
            switch (e.kind) {
                case PhysicsEventKind::CollisionBegin:
                    c->onCollisionBegin(contact);
                    break;
                case PhysicsEventKind::CollisionEnd:
                    c->onCollisionEnd(contact);
                    break;
                case PhysicsEventKind::TriggerBegin:
                    c->onTriggerBegin(contact);
                    break;
                case PhysicsEventKind::TriggerEnd:
                    c->onTriggerEnd(contact);
                    break;
            }
        }
    };
    send(oa, ob, cb, e.normal);
    // Checked again because the first side's handlers may have removed either one. The second side
    // gets the normal reversed: (0, 1) becomes (0, -1).
    if (isComponentAlive(ca) && isComponentAlive(cb)) send(ob, oa, ca, -e.normal);
}

std::optional<CircleCastHit> PhysicsSystem::circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                                       std::uint16_t ignoreLayerMask, bool hitTriggers) {
    // Colliders created, moved or switched since the last step must be in place before the cast,
    // which can therefore be made at any time between steps.
    sync();
    const auto hit = world_.circleCast(origin, radius, direction, maxDistance, ignoreLayerMask, hitTriggers);
    if (!hit || !hit->user) return std::nullopt;
    // The cast back is valid because sync() passes the Collider itself as the user pointer of each
    // static body.
    return CircleCastHit{hit->point, hit->normal, hit->centre, hit->distance, static_cast<Collider*>(hit->user)};
}

// ---------------------------------------------------------------------------------------------
void Collider::setShape(Shape s) {
    shape_ = std::move(s);
    // Only marks the change: the world keeps the old shape until the next sync() rebuilds the
    // body.
    dirtyShape_ = true;
}
void Collider::setTrigger(bool t) { trigger_ = t; }
void Collider::onCreate() { physics().add(*this); }
void Collider::onDestroy() {
    // Looked up rather than taken from physics(), which would add a new system if the engine had
    // none.
    if (auto* s = engine().system<PhysicsSystem>()) s->remove(*this);
}

// ---------------------------------------------------------------------------------------------
BallBody::BallBody(const BallBody& o)
    : Script<BallBody>(o),
      radius_(o.radius_),
      gravityScale_(o.gravityScale_),
      kinematic_(o.kinematic_),
      colliderEnabled_(o.colliderEnabled_),
      material_(o.material_),
      velocity_(o.velocity()) {}

// Means that a ball exists in the world, not that the component is enabled. Only sync() sets the
// id, and only for registered bodies, so system_ is set whenever this is true. A copied body
// starts with a null id and gets a ball of its own.
bool BallBody::live() const { return !id_.isNull(); }

void BallBody::onCreate() {
    // Kept, so that the body reads and writes its velocity in the world without a look-up.
    system_ = &physics();
    system_->add(*this);
}
void BallBody::onDestroy() {
    if (auto* s = engine().system<PhysicsSystem>()) s->remove(*this);
}

// While the ball is live velocity_ may be out of date, since steps change only the world's value;
// sync() refreshes it when it takes the ball out.
Vec2 BallBody::velocity() const { return live() ? system_->world().ballVelocity(id_) : velocity_; }
void BallBody::setVelocity(Vec2 v) {
    velocity_ = v;
    if (live()) system_->world().setBallVelocity(id_, v);
}
// Also works before the ball exists: both values are stored and applied when sync() creates it.
void BallBody::launch(Vec2 v) {
    setKinematic(false);
    setVelocity(v);
}
void BallBody::setGravityScale(float s) {
    // Kept here as well as in the world, so that a ball destroyed while inactive gets the value
    // back when it is made again.
    gravityScale_ = s;
    if (live()) system_->world().setBallGravityScale(id_, s);
}
void BallBody::setKinematic(bool k) {
    kinematic_ = k;
    if (live()) system_->world().setBallKinematic(id_, k);
}
void BallBody::setColliderEnabled(bool on) {
    colliderEnabled_ = on;
    if (live()) system_->world().setBallColliderEnabled(id_, on);
}
void BallBody::setMaterial(PhysicsMaterial m) {
    material_ = m;
    if (live()) system_->world().setBallBounciness(id_, m.bounciness);
}
void BallBody::setRadius(float r) {
    radius_ = r;
    // Uses the object's present scale: r = 0.5 at scale 3 gives 1.5. If that scale has not been
    // synced yet, the next sync() sends the same product again.
    if (live()) system_->world().setBallRadius(id_, r * std::abs(object().worldScale().x));
}

void BallBody::report(StateReport& r) const {
    const Vec2 v = velocity();
    // Two bare numbers make a JSON array, so a velocity of (3, -1.5) is reported as [3.0, -1.5].
    r.object["velocity"] = {v.x, v.y};
}

}  // namespace rf
