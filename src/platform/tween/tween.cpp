/*
 * Holds the running tweens in one list and advances them in frameTick(). The functions at the end
 * fill an Entry, and add() gives back a Tween, a handle of system pointer and id that looks its
 * entry up again on each call. Finishing and cancelling only set the dead flag; one sweep at the
 * end of frameTick() erases those entries, so indices stay good during the pass. The target object
 * is held weakly, so a tween does not keep it alive.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace rf {

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InOutQuad:
            // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InQuad:
            return t * t;
        // The result passes 1 before it settles: t = 0.5 gives about 1.088. Code that takes an
        // eased value must cope with more than 1 here.
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(t * 3.14159265f);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
Tween& Tween::ease(Ease e) {
    // When the tween is over, or the handle is empty, find() is not called or returns null and the
    // setter changes nothing. It still returns the handle, so a chain of setters goes on.
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->ease = e;
    return *this;
}
Tween& Tween::delay(float seconds) {
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->delay = std::max(seconds, 0.0f);
    return *this;
}
Tween& Tween::loop(int times) {
    // Counts restarts, not runs: loop(2) plays the tween three times.
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->loops = times;
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->complete = std::move(fn);
    return *this;
}
Tween& Tween::unscaled() {
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->unscaled = true;
    return *this;
}
Tween& Tween::gentle() {
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->gentle = true;
    return *this;
}
bool Tween::active() const { return system_ && system_->find(id_) != nullptr; }
void Tween::cancel() {
    // Only marks the entry, which makes this usable from a completion call while frameTick() walks
    // the list. The tween's own completion call does not run.
    if (auto* en = system_ ? system_->find(id_) : nullptr) en->dead = true;
}

// ---------------------------------------------------------------------------------------------
Tween TweenSystem::add(Entry e) {
    // Ids start at 1 and go up, so the 0 of an empty handle matches no entry.
    e.id = nextId_++;
    entries_.push_back(std::move(e));
    return Tween{this, entries_.back().id};
}

// The pointer is good only until entries_ next grows or is swept, which is why handles keep the id
// instead. Dead entries count as gone even before the sweep.
TweenSystem::Entry* TweenSystem::find(std::uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.dead) return &e;
    return nullptr;
}

void TweenSystem::cancelAll(const SceneObject& obj) {
    for (auto& e : entries_)
        if (e.target.lock().get() == &obj) e.dead = true;
}

// Also true for a tween still in its delay and for a value tween that obj owns.
bool TweenSystem::isTweening(const SceneObject& obj) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.dead && e.target.lock().get() == &obj; });
}

namespace {
Vec3 current(const TweenSystem::Entry& e, const SceneObject& o) {
    switch (e.kind) {
        case TweenSystem::Kind::Move:
            return o.position();
        case TweenSystem::Kind::MoveLocal:
            return o.localPosition();
        case TweenSystem::Kind::Scale:
            return o.localScale();
        case TweenSystem::Kind::Value:
            return e.from;
    }
    return {};
}

void apply(TweenSystem::Entry& e, SceneObject& o, float k) {
    const Vec3 v = lerp(e.from, e.to, k);
    switch (e.kind) {
        case TweenSystem::Kind::Move:
            o.setPosition(v);
            break;
        case TweenSystem::Kind::MoveLocal:
            o.setLocalPosition(v);
            break;
        case TweenSystem::Kind::Scale:
            o.setLocalScale(v);
            break;
        case TweenSystem::Kind::Value:
            if (e.setter) e.setter(v.x);
            break;
    }
}
}  // namespace

void TweenSystem::frameTick() {
    Engine& engine = Engine::current();
    Time& t = engine.time();
    // Completion calls may add tweens: only the ones present now advance in this frame.
    const std::size_t count = entries_.size();
    // Walks by index because a completion call may add a tween and make the vector reallocate,
    // which would break iterators.
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].dead) continue;
        auto obj = entries_[i].target.lock();
        if (!obj || obj->destroyed()) {
            entries_[i].dead = true;
            continue;
        }
        float dt = entries_[i].unscaled ? t.unscaledDelta() : t.delta();
        // With the time scale at 0, a scaled tween stops here, before it reports motion to the
        // engine.
        if (dt <= 0.0f) continue;
        Entry& e = entries_[i];
        if (e.delay > 0.0f) {
            e.delay -= dt;
            if (e.delay > 0.0f) continue;
            // The time left over after the delay goes into the motion: a delay of 0.05 s and a
            // frame of 0.08 s leave 0.03 s to advance.
            dt = -e.delay;
            e.delay = 0.0f;
        }
        if (!e.started) {
            e.started = true;
            // The start is read when the motion begins, not when the tween is made, so a delayed
            // tween leaves from where the object then is. Value tweens keep the start they were
            // given.
            if (e.kind != Kind::Value) e.from = current(e, *obj);
        }
        // A tween still in its delay moves nothing yet; one that moves tells the frame loop.
        engine.noteMotion(e.gentle && !reducedMotion ? Motion::Gentle : Motion::Lively);
        // Duration 0 makes k equal 1 and loops 0 skips the restart, so the tween reaches its end
        // and completes in this same tick.
        if (reducedMotion) {
            e.duration = 0.0f;
            e.loops = 0;
        }
        e.elapsed += dt;
        const float k = e.duration > 0.0f ? e.elapsed / e.duration : 1.0f;
        if (k < 1.0f) {
            apply(e, *obj, applyEase(e.ease, k));
            continue;
        }
        // A negative count is not lowered, so it keeps restarting. The completion call waits until
        // no loops are left.
        if (e.loops != 0) {
            // Loop by restart: jump back to the start and go again.
            if (e.loops > 0) --e.loops;
            // Keeps the time past the end, so the rhythm does not drift: a duration of 1 s and 1.2
            // s elapsed restart at 0.2 s.
            e.elapsed = e.duration > 0.0f ? std::fmod(e.elapsed, e.duration) : 0.0f;
            apply(e, *obj, applyEase(e.ease, e.duration > 0.0f ? e.elapsed / e.duration : 0.0f));
            continue;
        }
        // Lands on the exact target, whatever k overshot to.
        apply(e, *obj, 1.0f);
        e.dead = true;
        if (e.complete) {
            // Moved out of the entry first, because the call may reallocate entries_ and would
            // otherwise destroy the function while it runs.
            auto fn = std::move(entries_[i].complete);
            fn();  // may add tweens: `e` is not used after this
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

// ---------------------------------------------------------------------------------------------
namespace tween {

TweenSystem& system() {
    Engine& engine = Engine::current();
    if (auto* s = engine.system<TweenSystem>()) return *s;
    return engine.addSystem<TweenSystem>();
}

namespace {
Tween make(SceneObject& obj, TweenSystem::Kind kind, Vec3 target, float duration) {
    TweenSystem::Entry e;
    e.kind = kind;
    e.target = obj.weak_from_this();
    e.to = target;
    // A negative duration becomes 0, which finishes on the first tick that has time to advance.
    e.duration = std::max(duration, 0.0f);
    return system().add(std::move(e));
}
}  // namespace

Tween moveTo(SceneObject& obj, Vec3 target, float duration) {
    return make(obj, TweenSystem::Kind::Move, target, duration);
}
Tween moveLocalTo(SceneObject& obj, Vec3 target, float duration) {
    return make(obj, TweenSystem::Kind::MoveLocal, target, duration);
}
Tween scaleTo(SceneObject& obj, Vec3 target, float duration) {
    return make(obj, TweenSystem::Kind::Scale, target, duration);
}
Tween value(SceneObject& owner, float from, float to, float duration, std::function<void(float)> setter) {
    TweenSystem::Entry e;
    e.kind = TweenSystem::Kind::Value;
    e.target = owner.weak_from_this();
    // The number travels in x of the vector; apply() hands only x to the setter.
    e.from = {from, 0.0f, 0.0f};
    e.to = {to, 0.0f, 0.0f};
    e.duration = std::max(duration, 0.0f);
    e.setter = std::move(setter);
    return system().add(std::move(e));
}
void cancelAll(const SceneObject& obj) { system().cancelAll(obj); }
bool isTweening(const SceneObject& obj) { return system().isTweening(obj); }

}  // namespace tween
bool tween::reducedMotion() {
    // Looks the system up without adding it: with no tween system yet, the answer is false.
    const TweenSystem* t = Engine::current().system<TweenSystem>();
    return t && t->reducedMotion;
}

}  // namespace rf
