/*
 * Implements the activity, component lifetime and transform rules of scene objects, and forwards a
 * component's routines and timed calls to the engine. Activity flows down the tree: a switch or a
 * new parent recomputes the cached hierarchy state, and the engine is told about the components
 * affected. Removal and destruction mark flags first and leave the storage in place, so lists
 * being walked stay valid. World transforms are derived from the parent chain on request, while
 * each real local change raises a version counter.
 */
#include "platform/scene/object.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/engine.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
Component::~Component() = default;

// Needs an owning object, so it can't be used from a component's constructor; attach() sets the
// link.
Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before creation only the flag is stored; attach() or refreshActive() hands the component to
    // the engine later.
    if (object_ && created_) object_->engine().activateComponent(*this);
}

std::uint64_t Component::startRoutine(Routine routine) {
    // The component's own enabled switch isn't checked, so a disabled one can still start
    // routines. A refusal returns 0.
    if (!object_ || !object_->activeInHierarchy_ || object_->destroyed_) {
        log::warn("startRoutine refused: object '{}' is inactive or destroyed", object_ ? object_->name() : "?");
        return 0;
    }
    return engine().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(std::uint64_t id) { engine().stopRoutine(id); }
void Component::stopAllRoutines() { engine().stopRoutinesOf(*this); }

Component::CallId Component::callLater(float delay, std::function<void()> fn) {
    return engine().schedule(*this, delay, -1.0f, std::move(fn));
}
Component::CallId Component::callRepeating(float delay, float interval, std::function<void()> fn) {
    // A negative interval marks a one-time call, so it is raised to 0: -0.5 still repeats.
    return engine().schedule(*this, delay, std::max(interval, 0.0f), std::move(fn));
}
void Component::cancelCall(CallId id) { engine().cancelCall(id); }
void Component::cancelAllCalls() { engine().cancelCallsOf(*this); }
bool Component::isCallPending(CallId id) const { return engine().callPending(id); }

// ---------------------------------------------------------------------------------------------
SceneObject::SceneObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 15); }

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive();
}

void SceneObject::refreshActive() {
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Children depend only on this cached value, so when it is unchanged the whole subtree can be
    // skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Index loops: hooks may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.removed_) continue;
        if (now && !c.created_) {
            engine_.activateComponent(c);
        } else if (c.created_) {
            // Deactivation ends routines, but pending calls aren't cancelled here.
            if (!now) engine_.stopRoutinesOf(c);
            engine_.activateComponent(c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive();
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    // Moving the pointer doesn't move the component, so `ref` stays valid. Registration precedes
    // activation, so systems learn of the component before its creation hook.
    components_.push_back(std::move(c));
    engine_.registerComponent(ref);
    if (activeInHierarchy_ && !destroyed_) engine_.activateComponent(ref);
}

void SceneObject::removeComponent(Component& c) {
    if (c.object_ != this || c.removed_) return;
    // Set before the hooks below, so a nested removal from onDisabled or onDestroy returns early.
    c.removed_ = true;  // gets no more calls; onDestroy and pruning happen at the end of the frame
    engine_.stopRoutinesOf(c);
    engine_.cancelCallsOf(c);
    engine_.anyRemoval_ = true;
    if (c.wasActive_) {
        c.wasActive_ = false;
        c.onDisabled();
    }
    if (c.created_) c.onDestroy();
    engine_.forgetComponent(c);
}

void SceneObject::destroy(float delay) {
    if (destroyed_ || removed_) return;
    // A delayed destroy marks nothing yet, so an immediate one can still overtake it.
    if (delay > 0.0f) {
        engine_.scheduleDestroy(*this, delay);
        return;
    }
    destroyed_ = true;
    engine_.anyRemoval_ = true;
    for (auto* ch : children_) ch->destroy();
}

// Scale, then rotate, then translate. With the parent at x = 10, scale 2 and rotation 180, local x
// = 1 becomes 2, then -2, then world x = 8.
Vec3 SceneObject::parentedPosition() const {
    const Vec3 ps = parent_->worldScale();
    const Vec2 scaled{localPosition_.x * ps.x, localPosition_.y * ps.y};
    const Vec2 r = rotated(scaled, parent_->rotation());
    const Vec3 pp = parent_->position();
    return {pp.x + r.x, pp.y + r.y, pp.z + localPosition_.z * ps.z};
}

// Undoes parentedPosition() in reverse order. A parent axis scaled to 0 can't be inverted, so its
// local coordinate becomes 0.
void SceneObject::setParentedPosition(Vec3 p) {
    const Vec3 pp = parent_->position();
    const Vec3 ps = parent_->worldScale();
    const Vec2 r = rotated(Vec2{p.x - pp.x, p.y - pp.y}, -parent_->rotation());
    setLocalPosition({ps.x != 0.0f ? r.x / ps.x : 0.0f, ps.y != 0.0f ? r.y / ps.y : 0.0f,
                      ps.z != 0.0f ? (p.z - pp.z) / ps.z : 0.0f});
}

// Angles add up without wrapping: 350 under a parent at 20 gives 370.
float SceneObject::rotation() const { return localRotation_ + (parent_ ? parent_->rotation() : 0.0f); }

void SceneObject::setRotation(float degrees) { setLocalRotation(degrees - (parent_ ? parent_->rotation() : 0.0f)); }

void SceneObject::setLocalRotation(float degrees) {
    if (localRotation_ == degrees) return;
    localRotation_ = degrees;
    touchTransform();
}

void SceneObject::setLocalScale(Vec3 s) {
    if (localScale_ == s) return;
    localScale_ = s;
    touchTransform();
}

Vec3 SceneObject::parentedWorldScale() const {
    const Vec3 p = parent_->worldScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // World values must be read before the parent changes. Scale isn't preserved: the local scale
    // stays, so the world scale follows the new parent.
    const Vec3 worldPos = position();
    const float worldRot = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    // Needed even if no local value changed, since the new parent alone can alter the world
    // transform.
    touchTransform();
    refreshActive();
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    // All direct children are tried before any deeper level, so a direct match wins over a nested
    // one in an earlier branch.
    for (auto* ch : children_)
        if (ch->name_ == name && !ch->destroyed_) return ch;
    for (auto* ch : children_)
        if (auto* found = ch->findChild(name)) return found;
    return nullptr;
}

}  // namespace rf
