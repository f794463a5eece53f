#pragma once
// MainThreadDispatcher: hands work from any thread to the main thread. Actions queued from the
// video network's thread (or any other) run on the main thread in the next update pass, in the
// order queued; actions queued while a batch runs wait for the next frame.
//
// The queues belong to the run (rf::Run): the static calls reach the current run's, and the video
// network's thread works for the run that started it. The instance is the component that runs
// them, on a scene object of its own kept across scenes. The flag that says nothing is pending is
// read without the lock, so it is atomic. The same pair exists for the after-update and physics-step
// phases, which the game does not use.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/scene/object.h"

namespace rowfall {

namespace dispatcher_detail {
/// One phase's pending list under its lock, and the flag read without it.
struct Phase {
    std::mutex lock;
    std::vector<std::function<void()>> pending;
    std::atomic<bool> nothingPending{true};
};
}  // namespace dispatcher_detail

class MainThreadDispatcher : public rf::Component {
  public:
    using Action = std::function<void()>;

    /// Creates the instance on its own kept object unless there is one (or the app is quitting).
    /// The object is named so a state dump shows it only when `visible`.
    static void initDispatcher(bool visible);
    /// Queues an action that starts `routine` on the dispatcher's object; dropped with no instance.
    static void executeRoutine(rf::Routine routine);
    /// Queues `action` for the next update pass. An empty action is refused (logged).
    static void executeInUpdate(Action action);
    static void executeInAfterUpdate(Action action);
    static void executeInPhysicsStep(Action action);

    /// The live instance, or null. Main thread.
    [[nodiscard]] static MainThreadDispatcher* instance();
    /// Whether an instance exists; safe from any thread.
    [[nodiscard]] static bool hasInstance() { return run().instancePresent.load(); }
    /// Actions waiting for the next update pass.
    [[nodiscard]] static std::size_t pendingInUpdate();

    /** at creation: keeps its own object alive across scene loads */
    void onCreate() override;
    /** the update pass: runs the batch queued so far */
    void onFrame() override;
    void onAfterFrame() override;
    void onPhysicsStep() override;
    /** enabled again with no other instance: it is the instance again */
    void onEnabled() override;
    /** a disabled instance is no instance */
    void onDisabled() override;
    /** the instance goes: so do the actions still queued, which belong to its engine */
    void onDestroy() override;

  private:
    using Phase = dispatcher_detail::Phase;
    /// One run's queues and its instance.
    struct RunState {
        // The phases under the names the game's design gives them.
        Phase actionQueuesUpdateFunc;
        Phase actionQueuesAfterUpdateFunc;
        Phase actionQueuesPhysicsStepFunc;
        rf::Ref<MainThreadDispatcher> instanceRef;
        std::atomic<bool> instancePresent{false};
        std::atomic<MainThreadDispatcher*> instanceRaw{nullptr};  // identity only, never dereferenced
    };
    /// The current run's (rf::Run::current()).
    static RunState& run();
    /// This component's run (its engine's).
    [[nodiscard]] RunState& mine() const;
    static void queue(Phase& phase, Action action, const char* name);
    static void runPhase(Phase& phase, std::vector<Action>& batch);
    void release();

    std::vector<Action> actionCopiedQueueUpdateFunc;
    std::vector<Action> actionCopiedQueueAfterUpdateFunc;
    std::vector<Action> actionCopiedQueuePhysicsStepFunc;
};

}  // namespace rowfall
