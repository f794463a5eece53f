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

MainThreadDispatcher* MainThreadDispatcher::instance() {
    MainThreadDispatcher* d = instanceRef.get();
    if (d && (d->object().destroyed() || !rf::Engine::exists() || &d->engine() != &rf::Engine::current()))
        return nullptr;
    return d;
}

void MainThreadDispatcher::onCreate() {
    object().keepAcrossScenes();
    instanceRef = this;
    instanceRaw = this;
    instancePresent = true;
}

void MainThreadDispatcher::executeRoutine(rf::Routine routine) {
    if (!hasInstance()) {
        rf::log::warn("MainThreadDispatcher.executeRoutine: no dispatcher; the routine is dropped");
        return;
    }
    // A routine is move-only; the action holds it until the main thread starts it.
    auto held = std::make_shared<rf::Routine>(std::move(routine));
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
    phase.nothingPending = false;
}

void MainThreadDispatcher::executeInUpdate(Action action) {
    queue(actionQueuesUpdateFunc, std::move(action), "executeInUpdate");
}
void MainThreadDispatcher::executeInAfterUpdate(Action action) {
    queue(actionQueuesAfterUpdateFunc, std::move(action), "executeInAfterUpdate");
}
void MainThreadDispatcher::executeInPhysicsStep(Action action) {
    queue(actionQueuesPhysicsStepFunc, std::move(action), "executeInPhysicsStep");
}

std::size_t MainThreadDispatcher::pendingInUpdate() {
    std::lock_guard lock(actionQueuesUpdateFunc.lock);
    return actionQueuesUpdateFunc.pending.size();
}

void MainThreadDispatcher::runPhase(Phase& phase, std::vector<Action>& batch) {
    if (phase.nothingPending) return;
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
    if (instance() == this) runPhase(actionQueuesUpdateFunc, actionCopiedQueueUpdateFunc);
}
void MainThreadDispatcher::onAfterFrame() {
    if (instance() == this) runPhase(actionQueuesAfterUpdateFunc, actionCopiedQueueAfterUpdateFunc);
}
void MainThreadDispatcher::onPhysicsStep() {
    if (instance() == this) runPhase(actionQueuesPhysicsStepFunc, actionCopiedQueuePhysicsStepFunc);
}

void MainThreadDispatcher::release() {
    if (instanceRaw.load() != this) return;
    instanceRef.reset();
    instanceRaw = nullptr;
    instancePresent = false;
}

void MainThreadDispatcher::onEnabled() {
    if (instance()) return;
    instanceRef = this;
    instanceRaw = this;
    instancePresent = true;
}

void MainThreadDispatcher::onDisabled() { release(); }

void MainThreadDispatcher::onDestroy() {
    // Disabling on the way out may have released it already; another live instance keeps its work.
    release();
    if (instancePresent) return;
    for (Phase* p : {&actionQueuesUpdateFunc, &actionQueuesAfterUpdateFunc, &actionQueuesPhysicsStepFunc}) {
        std::lock_guard lock(p->lock);
        p->pending.clear();
        p->nothingPending = true;
    }
}

}  // namespace rowfall
