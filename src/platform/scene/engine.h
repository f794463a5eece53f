#pragma once
// The engine: owns every scene object, the clock, the input state, the scenes and the systems, and
// runs the frame.
//
// Order of one frame (runFrame):
//   1. input is read once (the pointer and keys for this frame)
//   2. fixed physics steps on scaled time (none at time scale 0): onPhysicsStep of every component,
//      the physics world step, then the collision and trigger reports of that step
//   3. onFirstFrame of every component created since the last frame
//   4. onFrame of every active, enabled component
//   5. routines, delayed and repeated calls, tweens that are due
//   6. onAfterFrame
//   7. deferred work: destroyed objects are removed, a requested scene load happens
//   8. drawing (by whoever owns the window; skipped when headless)
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/frame_pace.h"
#include "platform/core/run.h"
#include "platform/input/input.h"
#include "platform/scene/object.h"
#include "platform/scene/time.h"

namespace rf {

/// A part of the engine that joins the frame: physics, drawing, audio, tweens. Systems are kept in
/// the order they were added.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /** one fixed step of `dt` scaled seconds, after the components' onPhysicsStep hooks */
    virtual void physicsStep(float /*dt*/) {}
    /** after the last fixed step of a frame that took at least one */
    virtual void physicsStepsDone() {}
    /** step 5 of the frame, after routines and calls */
    virtual void frameTick() {}
    /** a component was added to an object (before its creation hook) */
    virtual void componentAdded(Component&) {}
    /** a component is being removed, after its onDestroy; forget every pointer to it */
    virtual void componentRemoved(Component&) {}
    /** an object is about to be removed */
    virtual void objectRemoved(SceneObject&) {}
    /** a scene is about to be built: the old scene's objects are gone, nothing of `name` is made yet */
    virtual void sceneLoading(std::string_view /*name*/) {}
    /** the scene changed (after the new scene was built) */
    virtual void sceneLoaded() {}
};

class Engine {
  public:
    struct Config {
        bool headless = true;
        float fixedStep = 1.0f / 120.0f;
        int maxStepsPerFrame = 8;
        /// The run this engine plays in, kept by the caller (the app, across the engines it builds);
        /// null: the engine makes a run of its own, which goes with it.
        Run* run = nullptr;
    };

    Engine();
    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of the current run (rf::Run::current()): the most recently constructed one of
    /// that run that is still alive.
    static Engine& current();
    /// A number no earlier engine of this process had: tells one run of the app from the next,
    /// where addresses may repeat.
    [[nodiscard]] std::uint64_t serial() const { return serial_; }
    static bool exists();

    [[nodiscard]] const Config& config() const { return config_; }
    /// The run this engine plays in; bound to the thread that built the engine while it lives.
    [[nodiscard]] Run& run() const { return run_; }
    [[nodiscard]] bool headless() const { return config_.headless; }
    Time& time() { return time_; }
    Input& input() { return input_; }

    // --- objects
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    /// Copies `source` with its children and every copyable component, at a world position and
    /// rotation. The copy is active (templates are usually kept inactive).
    SceneObject& clone(const SceneObject& source, Vec3 position, float rotation = 0.0f, SceneObject* parent = nullptr);
    /// The same, with `beforeCreate` run on the finished copy while it is still inactive: before
    /// any creation hook of the copy, so its scripts can be handed what they need at creation.
    SceneObject& clone(const SceneObject& source, Vec3 position, float rotation, SceneObject* parent,
                       const std::function<void(SceneObject&)>& beforeCreate);
    SceneObject* findByName(std::string_view name) const;
    SceneObject* findByTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllByTag(std::string_view tag) const;
    template <class T>
    T* findFirst() const {
        for (const auto& o : objects_)
            if (!o->removed_ && !o->destroyed_ && o->activeInHierarchy_)
                if (auto* t = o->get<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (!o->removed_ && !o->destroyed_ && o->activeInHierarchy_)
                for (auto* t : o->getAll<T>()) out.push_back(t);
        return out;
    }
    /// Every live object, active or not, in creation order.
    [[nodiscard]] std::vector<SceneObject*> allObjects() const;
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }

    // --- scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(std::string name, SceneBuilder builder);
    [[nodiscard]] bool hasScene(std::string_view name) const;
    /// Loads a scene at the end of this frame: every object not kept across scenes goes. The
    /// argument goes with the load: what the new scene's scripts find in sceneArgument() (the game
    /// scene's daily level, say); none by default.
    void loadScene(std::string name, std::any argument = {});
    /// The active scene again, with the argument it was loaded with.
    void reloadScene() { loadScene(activeScene_, sceneArgument_); }
    [[nodiscard]] const std::string& activeSceneName() const { return activeScene_; }
    /// What the active scene was loaded with; empty when nothing was handed over.
    [[nodiscard]] const std::any& sceneArgument() const { return sceneArgument_; }
    /// Builds a scene at once (start-up and tests); same as a load without waiting for the frame end.
    void loadSceneNow(const std::string& name, std::any argument = {});

    // --- systems
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systems_.push_back(std::move(s));
        for (Component* c : components_) ref.componentAdded(*c);  // a late system still sees everyone
        return ref;
    }
    /// The first system that is a T. Found once, then remembered: a system is never taken away
    /// while the engine lives, and game code asks for one many times a frame.
    template <class T>
    T* system() const {
        const std::size_t slot = systemSlot<T>();
        if (slot < foundSystems_.size() && foundSystems_[slot]) return static_cast<T*>(foundSystems_[slot]);
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (slot >= foundSystems_.size()) foundSystems_.resize(slot + 1, nullptr);
                foundSystems_[slot] = t;
                return t;
            }
        return nullptr;
    }

    // --- the clock as a whole: what a recorded game starts from, so its frames repeat exactly
    struct ClockState {
        std::uint64_t frame = 0;
        double scaledTime = 0.0;
        double unscaledTime = 0.0;
        float scale = 1.0f;
        bool held = false;
        double accumulator = 0.0;  // game time not yet spent in fixed steps
    };
    [[nodiscard]] ClockState clockState() const;
    void restoreClock(const ClockState& clock);

    // --- the frame
    /// Runs one frame of `realDelta` seconds (steps 1 to 7). The input for the frame must already be
    /// in `input()`.
    void runFrame(float realDelta);
    /// Tells every active component that the app pauses (true) or resumes (false).
    void broadcastAppPause(bool paused);
    /// Runs every active component's onAppQuit once and marks the engine as quitting.
    void quit();
    [[nodiscard]] bool quitting() const { return quitting_; }

    // --- motion: what the window's frame loop paces itself by
    /// Whatever moves during a frame raises the frame's motion to at least `m`.
    void noteMotion(Motion m) {
        if (m > frameMotion_) frameMotion_ = m;
    }
    /// The motion of the last frame run: Lively, unless the scene is calm; then what was noted.
    [[nodiscard]] Motion motion() const { return motion_; }
    /// Marks the active scene as calm: every part of it that moves notes its motion (the home
    /// screen), so its frames can be Gentle or Still. A scene load clears it.
    void setSceneCalm(bool calm) { sceneCalm_ = calm; }
    [[nodiscard]] bool sceneCalm() const { return sceneCalm_; }

    // --- used by components and the frame loop
    std::uint64_t startRoutine(Component& owner, Routine routine);
    void stopRoutine(std::uint64_t id);
    void stopRoutinesOf(const Component& owner);
    Component::CallId schedule(Component& owner, float delay, float interval, std::function<void()> fn);
    void cancelCall(Component::CallId id);
    void cancelCallsOf(const Component& owner);
    [[nodiscard]] bool callPending(Component::CallId id) const;
    void scheduleDestroy(SceneObject& obj, float delay);
    /// Walks the components of an active object and its active children.
    void forEachActiveComponent(const std::function<void(Component&)>& fn);

  private:
    friend class SceneObject;
    friend class Component;
    void registerComponent(Component& c);
    void forgetComponent(Component& c);
    void copyInto(const SceneObject& src, SceneObject& dst);
    void activateComponent(Component& c);
    void removeDestroyed();
    void removeObject(SceneObject& obj);
    void applySceneLoad();
    void runRoutinesAndCalls();
    void pruneRoutines();
    void deliverFirstFrames();
    void queueFirstFrame(Component& c);
    template <class Hook>
    void runHook(const std::vector<Component*>& list, Hook hook);

    struct RoutineEntry {
        std::uint64_t id;
        Component* owner;
        Routine routine;
        bool stopped;
    };
    struct CallEntry {
        Component::CallId id;
        Component* owner;
        double due;      // scaled time
        float interval;  // < 0: once
        std::function<void()> fn;
    };
    struct PendingDestroy {
        std::weak_ptr<SceneObject> obj;
        double due;
    };

    Config config_;
    std::unique_ptr<Run> ownRun_;  // when the caller gave none
    Run& run_;
    Run::Scope bound_;  // unbinds before ownRun_ goes
    Time time_;
    Input input_;
    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;  // creation order; removed ones are pruned at step 7
    // The components whose class overrides each hook, in creation order (pruned with components_).
    std::vector<Component*> physicsStepHooks_;
    std::vector<Component*> frameHooks_;
    std::vector<Component*> afterFrameHooks_;
    // Created, active and enabled, waiting for their first frame: queued at creation or when they
    // become active, so inactive ones (a pool of balls) are never looked at again every frame.
    std::vector<Component*> pendingFirst_;
    std::vector<Component*> firstBatch_;
    std::vector<RoutineEntry> routines_;
    std::vector<CallEntry> calls_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // system<T>()'s answers, by a number each system type gets on its first lookup.
    mutable std::vector<void*> foundSystems_;
    static std::size_t nextSystemSlot();
    template <class T>
    static std::size_t systemSlot() {
        static const std::size_t slot = nextSystemSlot();
        return slot;
    }
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::string requestedScene_;
    std::any requestedArgument_;
    std::any sceneArgument_;
    bool sceneRequested_ = false;
    bool anyRemoval_ = false;
    bool quitting_ = false;
    bool sceneCalm_ = false;
    Motion frameMotion_ = Motion::Lively;
    Motion motion_ = Motion::Lively;
    std::uint64_t nextId_ = 1;
    double accumulator_ = 0.0;
    Engine* previous_ = nullptr;
    std::uint64_t serial_ = 0;
};

// Short forms for game code: the current engine's time, finds and scene loads.
inline Time& time() { return Engine::current().time(); }
inline Input& input() { return Engine::current().input(); }
inline SceneObject* findByTag(std::string_view tag) { return Engine::current().findByTag(tag); }
inline SceneObject* findByName(std::string_view name) { return Engine::current().findByName(name); }
template <class T>
T* findFirst() {
    return Engine::current().findFirst<T>();
}

}  // namespace rf
