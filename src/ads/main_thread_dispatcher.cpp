/*
 * Runs closures on the main thread in batches, with one pending list for each of three frame
 * phases. A caller on any thread appends under the phase's lock, and the registered instance's
 * callback for that phase swaps the list out and calls the actions unlocked. The lists and the
 * registration sit in the run's state and not in the component, so an action queued before an
 * instance exists waits there for one. When the registered instance is destroyed and no other has
 * taken over, the waiting actions are discarded.
 */
#include "ads/main_thread_dispatcher.h"

#include "platform/log/log.h"
#include "platform/scene/engine.h"

namespace rowfall {

void MainThreadDispatcher::initDispatcher(bool visible) {
    if (instance()) return;
    if (!rf::Engine::exists() || rf::Engine::current().quitting()) return;
    rf::SceneObject& holder = rf::Engine::current().create(visible ? "MainThreadDispatcher" : "(MainThreadDispatcher)");
    holder.keepAcrossScenes();
    holder.add<MainThreadDispatcher>();
}

MainThreadDispatcher::RunState& MainThreadDispatcher::run() { return rf::Run::current().get<RunState>(); }

MainThreadDispatcher::RunState& MainThreadDispatcher::mine() const { return engine().run().get<RunState>(); }

MainThreadDispatcher* MainThreadDispatcher::instance() {
    MainThreadDispatcher* d = run().instanceRef.get();
    // A reference that still resolves is not enough: an object already marked destroyed, or one of
    // an engine that is no longer current, counts as no instance.
    if (d && (d->object().destroyed() || !rf::Engine::exists() || &d->engine() != &rf::Engine::current()))
        return nullptr;
    return d;
}

void MainThreadDispatcher::onCreate() {
    object().keepAcrossScenes();
    RunState& r = mine();
    // Creation takes over the registration even from an earlier instance, while enabling claims it
    // only when there is none.
    r.instanceRef = this;
    r.instanceRaw = this;
    r.instancePresent = true;
}

void MainThreadDispatcher::executeRoutine(rf::Routine routine) {
    if (!hasInstance()) {
        rf::log::warn("MainThreadDispatcher.executeRoutine: no dispatcher; the routine is dropped");
        return;
    }
    // A routine is move-only; the action holds it until the main thread starts it.
    auto held = std::make_shared<rf::Routine>(std::move(routine));
    // The instance is looked up again when the action runs, since it may have gone after the check
    // above; the routine is then dropped unstarted.
    executeInUpdate([held] {
        if (MainThreadDispatcher* d = instance()) d->startRoutine(std::move(*held));
    });
}

void MainThreadDispatcher::queue(Phase& phase, Action action, const char* name) {
    if (!action) {
        rf::log::error("MainThreadDispatcher.{}: the action is null", name);
        return;
    }
    std::lock_guard lock(phase.lock);
    phase.pending.push_back(std::move(action));
    // Cleared under the same lock that runPhase holds to set it, so the flag cannot end up true
    // over a non-empty list.
    phase.nothingPending = false;
}

void MainThreadDispatcher::executeInUpdate(Action action) {
    queue(run().actionQueuesUpdateFunc, std::move(action), "executeInUpdate");
}
void MainThreadDispatcher::executeInAfterUpdate(Action action) {
    queue(run().actionQueuesAfterUpdateFunc, std::move(action), "executeInAfterUpdate");
}
void MainThreadDispatcher::executeInPhysicsStep(Action action) {
    queue(run().actionQueuesPhysicsStepFunc, std::move(action), "executeInPhysicsStep");
}

std::size_t MainThreadDispatcher::pendingInUpdate() {
    Phase& update = run().actionQueuesUpdateFunc;
    std::lock_guard lock(update.lock);
    return update.pending.size();
}

void MainThreadDispatcher::runPhase(Phase& phase, std::vector<Action>& batch) {
    if (phase.nothingPending) return;
    // An action that throws skips the clear at the end; without this one, the swap would put the
    // old batch back into the pending list.
    batch.clear();
    {
        std::lock_guard lock(phase.lock);
        batch.swap(phase.pending);  // queue order kept; the pending list is left empty
        phase.nothingPending = true;
    }
    // Outside the lock: an action may queue more, for the next frame.
    for (Action& a : batch) a();
    batch.clear();
}

void MainThreadDispatcher::onFrame() {
    if (instance() == this) runPhase(mine().actionQueuesUpdateFunc, actionCopiedQueueUpdateFunc);
}
void MainThreadDispatcher::onAfterFrame() {
    if (instance() == this) runPhase(mine().actionQueuesAfterUpdateFunc, actionCopiedQueueAfterUpdateFunc);
}
void MainThreadDispatcher::onPhysicsStep() {
    if (instance() == this) runPhase(mine().actionQueuesPhysicsStepFunc, actionCopiedQueuePhysicsStepFunc);
}

void MainThreadDispatcher::release() {
    RunState& r = mine();
    // Only the registered component may clear the registration, so a late release by a replaced
    // one leaves its successor in place.
    if (r.instanceRaw.load() != this) return;
    r.instanceRef.reset();
    r.instanceRaw = nullptr;
    r.instancePresent = false;
}

void MainThreadDispatcher::onEnabled() {
    if (instance()) return;
    RunState& r = mine();
    r.instanceRef = this;
    r.instanceRaw = this;
    r.instancePresent = true;
}

void MainThreadDispatcher::onDisabled() { release(); }

void MainThreadDispatcher::onDestroy() {
    // Disabling on the way out may have released it already; another live instance keeps its work.
    release();
    RunState& r = mine();
    if (r.instancePresent) return;
    for (Phase* p : {&r.actionQueuesUpdateFunc, &r.actionQueuesAfterUpdateFunc, &r.actionQueuesPhysicsStepFunc}) {
        std::lock_guard lock(p->lock);
        p->pending.clear();
        p->nothingPending = true;
    }
}

}  // namespace rowfall
