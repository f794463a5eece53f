/*
 * Owns the objects, systems, scenes, routines and timed calls of a run and advances them through
 * runFrame. A frame moves the clock, then runs physics steps, first-frame hooks, frame hooks,
 * routines and calls, systems and after-frame hooks, and last of all removes objects and switches
 * scene. Destruction has two stages: a flag is set at once, and removeDestroyed later runs the
 * hooks and frees the memory. Hooks may add components, systems, routines or calls while a list is
 * being walked, so those walks go by index up to a known count or re-read the size.
 */
#include "platform/scene/engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/log/log.h"

namespace rf {

namespace {
// The live engine of a run.
struct CurrentEngine {
    Engine* engine = nullptr;
};
}  // namespace

namespace detail {
// Like current(), these need a live engine in the current run.
double scaledNow() { return Engine::current().time().now(); }
double unscaledNow() { return Engine::current().time().unscaledNow(); }
std::uint64_t frameNow() { return Engine::current().time().frame(); }
}  // namespace detail

Engine::Engine() : Engine(Config{}) {}

Engine::Engine(Config config)
    : config_(config),
      ownRun_(config.run ? nullptr : std::make_unique<Run>()),
      run_(config.run ? *config.run : *ownRun_),
      bound_(run_) {
    // Serials start at 1 and are unique in the process, even across engines of different runs.
    static std::atomic<std::uint64_t> engines{0};
    serial_ = ++engines;
    time_.fixedDelta_ = config_.fixedStep;
    // Engines of one run nest like a stack: the newest is current and remembers the one before it,
    // which its destructor puts back. They must therefore end in the reverse order of their
    // creation.
    Engine*& current = run_.get<CurrentEngine>().engine;
    previous_ = current;
    current = this;
}

Engine::~Engine() {
    quitting_ = true;  // services asked for during teardown are not made again
    // Tear down every object while the systems still exist, so onDestroy hooks may use them.
    for (auto& o : objects_) o->destroyed_ = true;
    anyRemoval_ = true;  // without it the pass below would skip, and no onDestroy hook would run
    removeDestroyed();
    routines_.clear();
    calls_.clear();
    foundSystems_.clear();
    systems_.clear();
    // Put back last, so hooks and system destructors that call current() during the teardown still
    // reach this engine.
    run_.get<CurrentEngine>().engine = previous_;
}

// Each call hands out a new number, counted across the whole process, so a caller has to keep the
// one it got.
std::size_t Engine::nextSystemSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Requires a live engine in the current run. The check is an assert, which release builds may
// drop, so ask exists() first where that is uncertain.
Engine& Engine::current() {
    Engine* engine = Run::current().get<CurrentEngine>().engine;
    assert(engine && "no engine");
    return *engine;
}

bool Engine::exists() { return Run::current().get<CurrentEngine>().engine != nullptr; }

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& Engine::create(std::string name, SceneObject* parent) {
    // Shared ownership lets scheduleDestroy hold a weak reference. The vector stores pointers, so
    // the returned reference survives its growth and ends only when removeDestroyed erases the
    // object.
    auto obj = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    objects_.push_back(std::move(obj));
    if (parent) ref.setParent(parent, false);
    return ref;
}

// Copies tag, layer, living components and the subtree of children. The name, transform and active
// flag of `dst` itself are left to the caller, which is why the recursion sets them on each child
// before descending.
void Engine::copyInto(const SceneObject& src, SceneObject& dst) {
    dst.setTag(src.tag());
    dst.setLayer(src.layer());
    for (const auto& c : src.components()) {
        if (!isComponentAlive(c.get())) continue;
        auto copy = c->cloneComponent();
        if (!copy) {
            log::warn("clone: a component of '{}' cannot be copied and is left out", src.name());
            continue;
        }
        dst.attach(std::move(copy));
    }
    for (const auto* ch : src.children()) {
        if (ch->destroyed()) continue;
        SceneObject& childCopy = create(ch->name(), &dst);
        childCopy.setLocalPosition(ch->localPosition());
        childCopy.setLocalRotation(ch->localRotation());
        childCopy.setLocalScale(ch->localScale());
        childCopy.setActive(ch->activeSelf());
        copyInto(*ch, childCopy);
    }
}

SceneObject& Engine::clone(const SceneObject& source, Vec3 position, float rotation, SceneObject* parent) {
    return clone(source, position, rotation, parent, {});
}

// The order matters: components and children are copied while the root is off, `beforeCreate` may
// then adjust them, and switching the root on comes last. `beforeCreate` thus sees a complete tree
// on which no onCreate has run yet.
SceneObject& Engine::clone(const SceneObject& source, Vec3 position, float rotation, SceneObject* parent,
                           const std::function<void(SceneObject&)>& beforeCreate) {
    SceneObject& root = create(source.name(), parent);
    // Built inactive so that every creation hook runs once the whole copy exists.
    root.setActive(false);
    root.setLocalScale(source.localScale());
    copyInto(source, root);
    root.setPosition(position);
    root.setRotation(rotation);
    if (beforeCreate) beforeCreate(root);
    // Set whatever the source's own flag was, so copying an inactive template gives an active
    // copy.
    root.setActive(true);
    return root;
}

// Searches in creation order and returns the first match, so with duplicate names the oldest
// active object wins.
SceneObject* Engine::findByName(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

SceneObject* Engine::findByTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllByTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// Includes inactive objects and those flagged destroyed but not yet removed; callers that want
// only living ones must test destroyed().
std::vector<SceneObject*> Engine::allObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (!o->removed_) out.push_back(o.get());
    return out;
}

void Engine::registerComponent(Component& c) {
    components_.push_back(&c);
    // The hook mask is worked out once here. A component enters only the lists of hooks it
    // overrides, so the frame loops do not visit it for the others.
    const std::uint8_t hooks = c.hooks_ = c.overriddenHooks();
    if (c.object_) c.object_->componentHooks_ |= hooks;
    if (hooks & Component::kPhysicsStepHook) physicsStepHooks_.push_back(&c);
    if (hooks & Component::kFrameHook) frameHooks_.push_back(&c);
    if (hooks & Component::kAfterFrameHook) afterFrameHooks_.push_back(&c);
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->componentAdded(c);
}

void Engine::forgetComponent(Component& c) {
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->componentRemoved(c);
}

// Brings a component's hooks in line with its present state. It compares with wasActive_, so
// repeated calls without a change do nothing, and onEnabled and onDisabled alternate.
void Engine::activateComponent(Component& c) {
    if (c.removed_) return;
    SceneObject& obj = *c.object_;
    if (!c.created_) {
        // Creation waits for the object to be active, but not for the component to be enabled: a
        // disabled component on an active object still gets onCreate.
        if (!obj.activeInHierarchy_ || obj.destroyed_) return;
        // Set before the hook, so a nested call from inside onCreate does not create it twice.
        c.created_ = true;
        c.onCreate();
    }
    // Read after onCreate, which may have switched the component or its object off.
    const bool now = c.activeAndEnabled();
    if (now && !c.started_) queueFirstFrame(c);
    if (now != c.wasActive_) {
        c.wasActive_ = now;
        if (now)
            c.onEnabled();
        else
            c.onDisabled();
    }
}

// The delay counts scaled time, so it stands still while the clock is held. The weak reference
// lets the object be removed earlier by other means; the entry is then simply dropped.
void Engine::scheduleDestroy(SceneObject& obj, float delay) {
    pendingDestroy_.push_back({obj.weak_from_this(), time_.now() + delay});
}

// Runs the farewell hooks in order: onDisabled if it was active, then onDestroy if onCreate ever
// ran. The memory stays until removeDestroyed erases the object, so pointers held in the hook
// lists remain valid during these calls.
void Engine::removeObject(SceneObject& obj) {
    for (auto& c : obj.components_) {
        if (c->removed_) continue;
        stopRoutinesOf(*c);
        cancelCallsOf(*c);
        if (c->wasActive_) {
            c->wasActive_ = false;
            c->onDisabled();
        }
        c->removed_ = true;
        if (c->created_) c->onDestroy();
        forgetComponent(*c);
    }
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->objectRemoved(obj);
    obj.removed_ = true;
}

void Engine::removeDestroyed() {
    // onDestroy hooks may destroy more objects: repeat until nothing is left to remove.
    for (int pass = 0; pass < 16 && anyRemoval_; ++pass) {
        // Cleared before the walk, so that a removal requested by a hook during this pass raises
        // it again and brings another pass.
        anyRemoval_ = false;
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]->destroyed_ && !objects_[i]->removed_) removeObject(*objects_[i]);
        for (auto& o : objects_) {
            if (!o->removed_) continue;
            // Only a surviving parent needs unlinking; a parent removed in the same pass has its
            // child list cleared anyway.
            if (o->parent_ && !o->parent_->removed_) std::erase(o->parent_->children_, o.get());
            o->parent_ = nullptr;
            o->children_.clear();
        }
        const auto gone = [](Component* c) { return c->removed_; };
        // These lists hold raw pointers and the test reads through them, so they must be purged
        // before objects_ is erased, which can free the components.
        std::erase_if(components_, gone);
        std::erase_if(physicsStepHooks_, gone);
        std::erase_if(frameHooks_, gone);
        std::erase_if(afterFrameHooks_, gone);
        std::erase_if(pendingFirst_, gone);
        std::erase_if(objects_, [](const std::shared_ptr<SceneObject>& o) { return o->removed_; });
    }
    pruneRoutines();
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::registerScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

bool Engine::hasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

// Only records the request; runFrame carries it out at its end. Of several valid requests in one
// frame the last wins, and an unknown name leaves an earlier one standing.
void Engine::loadScene(std::string name, std::any argument) {
    if (!hasScene(name)) {
        log::error("loadScene: no scene named '{}'", name);
        return;
    }
    requestedScene_ = std::move(name);
    requestedArgument_ = std::move(argument);
    sceneRequested_ = true;
}

void Engine::loadSceneNow(const std::string& name, std::any argument) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        log::error("loadScene: no scene named '{}'", name);
        return;
    }
    for (auto& o : objects_) {
        // The topmost ancestor decides for its whole tree: a keep flag on a child does not save it
        // when the root lacks one.
        const SceneObject* root = o.get();
        while (root->parent_) root = root->parent_;
        if (!root->keepAcrossScenes_) o->destroyed_ = true;
    }
    anyRemoval_ = true;
    removeDestroyed();
    activeScene_ = name;
    // Stored before the builder runs, so the builder can read it.
    sceneArgument_ = std::move(argument);
    sceneCalm_ = false;  // the new scene's builder says whether it is calm
    log::info("scene '{}' loading", name);
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->sceneLoading(name);
    it->second(*this);
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->sceneLoaded();
}

// Called by runFrame after the frame's hooks, when no walk over the component lists is under way.
void Engine::applySceneLoad() {
    if (!sceneRequested_) return;
    sceneRequested_ = false;
    const std::string name = std::move(requestedScene_);
    loadSceneNow(name, std::move(requestedArgument_));
    requestedArgument_.reset();
}

// ---------------------------------------------------------------------------------------------
// Routines and calls

std::uint64_t Engine::startRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return 0;
    const std::uint64_t id = nextId_++;
    // Taken before the routine is moved into the list. The body may start further routines and
    // reallocate routines_, but the handle points at the coroutine frame, which does not move.
    Routine::Handle h = routine.handle();
    routines_.push_back({id, &owner, std::move(routine), false});
    h.resume();  // runs to its first co_await
    return id;
}

void Engine::stopRoutine(std::uint64_t id) {
    // Marked, not destroyed: the routine may be the one that is running right now.
    for (auto& r : routines_)
        if (r.id == id) r.stopped = true;
}

void Engine::stopRoutinesOf(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner) r.stopped = true;
}

// Negative delays count as zero, and a negative interval means the call runs once. Due times are
// in scaled time: a delay of 2 asked for at 10 is due at 12.
Component::CallId Engine::schedule(Component& owner, float delay, float interval, std::function<void()> fn) {
    const Component::CallId id = nextId_++;
    calls_.push_back({id, &owner, time_.now() + std::max(delay, 0.0f), interval, std::move(fn)});
    return id;
}

// Emptying the function marks the entry dead without shifting the others, so a call may cancel
// itself or its neighbours while runRoutinesAndCalls is walking the list.
void Engine::cancelCall(Component::CallId id) {
    for (auto& c : calls_)
        if (c.id == id) c.fn = nullptr;
}

void Engine::cancelCallsOf(const Component& owner) {
    for (auto& c : calls_)
        if (c.owner == &owner) c.fn = nullptr;
}

// A one-shot call no longer counts as pending while its own function runs, because its entry is
// emptied first.
bool Engine::callPending(Component::CallId id) const {
    return std::any_of(calls_.begin(), calls_.end(), [id](const CallEntry& c) { return c.id == id && c.fn; });
}

void Engine::pruneRoutines() {
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.stopped || r.routine.done(); });
}

void Engine::runRoutinesAndCalls() {
    const double now = time_.now();
    const double realNow = time_.unscaledNow();
    const std::uint64_t frame = time_.frame();
    // Entries added while this pass runs wait for the next frame.
    const std::size_t routineCount = routines_.size();
    for (std::size_t i = 0; i < routineCount; ++i) {
        if (routines_[i].stopped || routines_[i].routine.done()) continue;
        auto& p = routines_[i].routine.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::None:
                due = true;
                break;
            case WaitKind::Frame:
                // Strictly less, so a wait stamped with frame 7 is first due in frame 8.
                due = p.frame < frame;
                break;
            case WaitKind::ScaledSeconds:
                // At scale zero these waits stay put even if their time has been reached; unscaled
                // waits go on through a pause.
                due = time_.scale() > 0.0f && now >= p.until;
                break;
            case WaitKind::UnscaledSeconds:
                due = realNow >= p.until;
                break;
        }
        if (!due) continue;
        // Copied out because the resumed routine may start others and reallocate routines_.
        Routine::Handle h = routines_[i].routine.handle();
        h.resume();
    }
    pruneRoutines();

    // At scale zero no call runs, but cancelled entries are still cleared out below.
    if (time_.scale() > 0.0f) {
        const std::size_t callCount = calls_.size();
        for (std::size_t i = 0; i < callCount; ++i) {
            if (!calls_[i].fn || calls_[i].due > now) continue;
            auto fn = calls_[i].fn;  // the call may add entries and reallocate the vector
            if (calls_[i].interval < 0.0f) {
                // Emptied before the call, so it cannot run a second time; the local copy keeps
                // the function alive.
                calls_[i].fn = nullptr;
            } else {
                // Repeats keep their rhythm; a zero interval repeats every frame.
                calls_[i].due = std::max(calls_[i].due + calls_[i].interval, calls_[i].interval > 0.0f ? 0.0 : now);
                // With interval 0.5 and due 10.0, running at 10.1 sets the next to 10.5, not 10.6.
                // Running at 11.2 would give 10.5, already past, so it becomes just after 11.2:
                // missed repeats merge into one, and the rhythm continues from there. The tiny
                // step also makes a zero interval wait until scaled time has moved.
                if (calls_[i].due <= now) calls_[i].due = now + 1e-9;
            }
            fn();
        }
    }
    std::erase_if(calls_, [](const CallEntry& c) { return !c.fn; });
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::queueFirstFrame(Component& c) {
    // Keeps a component that is switched off and on again before its first frame from being queued
    // twice.
    if (c.queuedFirst_) return;
    c.queuedFirst_ = true;
    pendingFirst_.push_back(&c);
}

void Engine::deliverFirstFrames() {
    // First-frame hooks may create more components; those get theirs in the next pass.
    for (int pass = 0; pass < 8 && !pendingFirst_.empty(); ++pass) {
        firstBatch_.clear();
        // The swap gives this pass a fixed batch while hooks push newcomers onto the emptied
        // pendingFirst_. Whatever is left after eight passes waits for the next frame.
        firstBatch_.swap(pendingFirst_);
        for (Component* c : firstBatch_) {
            c->queuedFirst_ = false;
            if (c->removed_ || c->started_) continue;
            // Switched off again since it was queued: queued anew when it comes back on.
            if (!c->activeAndEnabled()) continue;
            c->started_ = true;
            c->onFirstFrame();
        }
    }
    firstBatch_.clear();
}

// Nothing may be erased from `list` during the walk, or the count would overrun it; this is why
// removal waits for removeDestroyed.
template <class Hook>
void Engine::runHook(const std::vector<Component*>& list, Hook hook) {
    // Index loop up to the count at the start: components added meanwhile wait for the next pass.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // A component waits for its first-frame hook before it gets these. As physics steps come
        // earlier in the frame, one started this frame gets onFrame now but its first
        // onPhysicsStep in a later frame.
        if (c->started_ && c->activeAndEnabled()) (c->*hook)();
    }
}

// Given by position, so the order must match the fields of ClockState. The accumulator is included
// so that physics steps resume at the same phase.
Engine::ClockState Engine::clockState() const {
    return {time_.frame_, time_.scaledTime_, time_.unscaledTime_, time_.scale_, time_.held_, accumulator_};
}

// Calls, routine waits and delayed destroys hold absolute times, so restoring an earlier clock
// makes those already queued wait longer.
void Engine::restoreClock(const ClockState& clock) {
    time_.frame_ = clock.frame;
    time_.scaledTime_ = clock.scaledTime;
    time_.unscaledTime_ = clock.unscaledTime;
    time_.setScale(clock.scale);
    time_.held_ = clock.held;
    accumulator_ = clock.accumulator;
}

void Engine::runFrame(float realDelta) {
    realDelta = std::max(realDelta, 0.0f);
    frameMotion_ = sceneCalm_ ? Motion::Still : Motion::Lively;
    ++time_.frame_;
    time_.unscaledDelta_ = realDelta;
    // Holding the clock stops scaled time only; unscaled time below still advances.
    time_.delta_ = time_.held_ ? 0.0f : realDelta * time_.scale_;
    time_.unscaledTime_ += realDelta;
    time_.scaledTime_ += time_.delta_;

    // 2. fixed physics steps
    accumulator_ += time_.delta_;
    // With a fixed step of 0.02, a delta of 0.05 runs two steps and carries 0.01 into the next
    // frame.
    int steps = 0;
    while (accumulator_ >= config_.fixedStep && steps < config_.maxStepsPerFrame) {
        accumulator_ -= config_.fixedStep;
        ++steps;
        time_.inPhysicsStep_ = true;
        runHook(physicsStepHooks_, &Component::onPhysicsStep);
        // Index loops over the systems: a tick may add a system (one created on first use).
        for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->physicsStep(config_.fixedStep);
        time_.inPhysicsStep_ = false;
    }
    if (steps == config_.maxStepsPerFrame) accumulator_ = 0.0;  // a long stall: drop the backlog
    if (steps > 0)
        for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->physicsStepsDone();

    // 3. first frames
    deliverFirstFrames();

    // 4. per-frame hooks
    runHook(frameHooks_, &Component::onFrame);

    // 5. routines, calls, tweens and other systems
    runRoutinesAndCalls();
    for (std::size_t k = 0; k < systems_.size(); ++k) systems_[k]->frameTick();

    // 6. after-frame hooks
    runHook(afterFrameHooks_, &Component::onAfterFrame);

    // 7. deferred work
    if (!pendingDestroy_.empty()) {
        const double now = time_.now();
        for (auto& d : pendingDestroy_)
            if (d.due <= now)
                if (auto o = d.obj.lock()) o->destroy();
        // Uses the same `now` as the loop above, so exactly the entries that came due are dropped,
        // along with those whose object is already gone.
        std::erase_if(pendingDestroy_, [now](const PendingDestroy& d) { return d.due <= now || d.obj.expired(); });
    }
    if (anyRemoval_) removeDestroyed();
    motion_ = frameMotion_;
    if (sceneRequested_) motion_ = Motion::Lively;  // the new scene's first frames come at once
    applySceneLoad();
}

// Components added by `fn` lie beyond the starting count and are not visited.
void Engine::forEachActiveComponent(const std::function<void(Component&)>& fn) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (components_[i]->created_ && components_[i]->activeAndEnabled()) fn(*components_[i]);
}

void Engine::broadcastAppPause(bool paused) {
    forEachActiveComponent([paused](Component& c) { c.onAppPause(paused); });
}

void Engine::quit() {
    if (quitting_) return;
    // Set before the hooks run, so an onAppQuit that calls quit() again returns at once.
    quitting_ = true;
    log::info("app quitting");
    forEachActiveComponent([](Component& c) { c.onAppQuit(); });
}

}  // namespace rf
