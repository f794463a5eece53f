#pragma once
// Scene objects and their components.
//
// Sections:
//   Ref<T>        handle that tests empty once its object has been removed
//   Contact       what collision and trigger hooks receive
//   Component     base of every scene script, with its lifecycle hooks
//   Script<T>     base for components that can be copied with their object
//   SceneObject   name, tag, layer, active switch, transform, parent, components
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/routine.h"

namespace rf {

class Engine;
class SceneObject;
class Component;

// ---------------------------------------------------------------------------------------------
// Ref<T>: a handle to a scene object or to one of its components. It tests empty once the object
// has been removed at the end of the frame in which it was destroyed, or once the component was
// removed, so "a destroyed object counts as empty" holds without every caller checking.
inline bool isComponentAlive(const Component* c);

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}            // NOLINT: implicit on purpose, as for pointers
    Ref(T* target);                   // NOLINT: implicit on purpose, as for pointers
    Ref(T& target) : Ref(&target) {}  // NOLINT

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : owner_(o.owner_), ptr_(o.ptr_) {}  // NOLINT

    [[nodiscard]] T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        owner_.reset();
        ptr_ = nullptr;
    }

  private:
    template <class U>
    friend class Ref;
    std::weak_ptr<SceneObject> owner_;
    T* ptr_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
/// What collision and trigger hooks receive: the other party, with its object and tag.
struct Contact {
    SceneObject* other = nullptr;        // the other scene object (alive during the hook)
    Component* otherCollider = nullptr;  // the collider or ball body on the other object
    std::string_view otherTag;
    Vec2 point;   // contact point in world units (collisions)
    Vec2 normal;  // unit normal pointing from the other collider towards this one (collisions)
};

/// What a component adds to the state dump of the script driver.
struct StateReport {
    nlohmann::json& object;  // this component's object entry
    nlohmann::json& root;    // the whole dump, for game-wide state
};

// ---------------------------------------------------------------------------------------------
class Component {
  public:
    Component() = default;
    virtual ~Component();
    // Copying a component copies its settings (the enabled switch and the derived class's fields),
    // never its links to an object, its routines or its pending calls.
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Engine& engine() const;
    [[nodiscard]] bool enabled() const { return enabled_; }
    /// Switching a component off stops its per-frame, physics and contact calls; routines go on.
    void setEnabled(bool on);
    /// Enabled, on an object that is active in the hierarchy, and not removed.
    [[nodiscard]] inline bool activeAndEnabled() const;

    // --- routines and delayed calls (all stop when the object is destroyed) ---
    using CallId = std::uint64_t;
    /// Starts a routine; it runs at once up to its first co_await. Stopped when the object is
    /// destroyed or deactivated.
    std::uint64_t startRoutine(Routine routine);
    void stopRoutine(std::uint64_t id);
    void stopAllRoutines();
    /// Calls `fn` after `delay` seconds of game time (never while the time scale is 0).
    CallId callLater(float delay, std::function<void()> fn);
    /// Calls `fn` after `delay`, then every `interval` seconds of game time until cancelled.
    CallId callRepeating(float delay, float interval, std::function<void()> fn);
    void cancelCall(CallId id);
    void cancelAllCalls();
    [[nodiscard]] bool isCallPending(CallId id) const;

    // --- lifecycle hooks, called by the engine; see the frame order in engine.h ---
    /** runs when the component is added to an active object (before the adding call returns), or at
        the object's first activation; may create and find other objects */
    virtual void onCreate() {}
    /** runs once, in the first frame pass after creation, before the first onFrame */
    virtual void onFirstFrame() {}
    /** runs every frame while active and enabled */
    virtual void onFrame() {}
    /** runs every frame after every component's onFrame and the routines */
    virtual void onAfterFrame() {}
    /** runs before every fixed physics step; the time's delta is the fixed step here */
    virtual void onPhysicsStep() {}
    /** collision and trigger reports, delivered after the physics step that found them; objects may
        be destroyed here (removal is deferred) */
    virtual void onCollisionBegin(const Contact&) {}
    virtual void onCollisionEnd(const Contact&) {}
    virtual void onTriggerBegin(const Contact&) {}
    virtual void onTriggerEnd(const Contact&) {}
    /** the component became active and enabled (after onCreate), or stopped being so */
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    /** the app went to the background (true) or came back (false) */
    virtual void onAppPause(bool) {}
    /** the app is quitting (window closed, signal, quit command); the last chance to save */
    virtual void onAppQuit() {}
    /** runs when the object is removed; must not start routines or calls */
    virtual void onDestroy() {}
    /** adds this component's state to the script driver's dump */
    virtual void report(StateReport&) const {}

    /// A copy of this component for a copied object, or null if it cannot be copied.
    [[nodiscard]] virtual std::unique_ptr<Component> cloneComponent() const { return nullptr; }

    /// Which of the per-frame, physics-step and contact hooks this component's class overrides
    /// (bits of Hook), so the frame loop and the physics call only those. Script works it out; any
    /// other component is taken to override them all.
    enum Hook : std::uint8_t {
        kPhysicsStepHook = 1,
        kFrameHook = 2,
        kAfterFrameHook = 4,
        kCollisionBeginHook = 8,
        kCollisionEndHook = 16,
        kTriggerBeginHook = 32,
        kTriggerEndHook = 64,
        kAllHooks = 127
    };
    [[nodiscard]] virtual std::uint8_t overriddenHooks() const { return kAllHooks; }
    /// overriddenHooks() as taken when the component joined its object.
    [[nodiscard]] std::uint8_t hooks() const { return hooks_; }

  private:
    friend class Engine;
    friend class SceneObject;
    friend bool isComponentAlive(const Component* c);
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // onCreate has run
    bool started_ = false;  // onFirstFrame has run
    bool removed_ = false;
    bool wasActive_ = false;    // last state told through onEnabled/onDisabled
    bool queuedFirst_ = false;  // waits in the engine's first-frame queue
    std::uint8_t hooks_ = kAllHooks;
};

/// Base for scene scripts: a component that is copied with its object (templates, clones).
template <class Derived, class Base = Component>
class Script : public Base {
  public:
    using Base::Base;
    [[nodiscard]] std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    [[nodiscard]] std::uint8_t overriddenHooks() const override {
        // A class derived from Derived without its own Script may override more: take it all.
        if (typeid(*this) != typeid(Derived)) return Component::kAllHooks;
        // A hook Derived (or a base between it and Component) overrides is a member of that class;
        // one nobody overrides is still Component's own.
        using Plain = void (Component::*)();
        using OnContact = void (Component::*)(const Contact&);
        std::uint8_t hooks = 0;
        if (!std::is_same_v<decltype(&Derived::onPhysicsStep), Plain>) hooks |= Component::kPhysicsStepHook;
        if (!std::is_same_v<decltype(&Derived::onFrame), Plain>) hooks |= Component::kFrameHook;
        if (!std::is_same_v<decltype(&Derived::onAfterFrame), Plain>) hooks |= Component::kAfterFrameHook;
        if (!std::is_same_v<decltype(&Derived::onCollisionBegin), OnContact>) hooks |= Component::kCollisionBeginHook;
        if (!std::is_same_v<decltype(&Derived::onCollisionEnd), OnContact>) hooks |= Component::kCollisionEndHook;
        if (!std::is_same_v<decltype(&Derived::onTriggerBegin), OnContact>) hooks |= Component::kTriggerBeginHook;
        if (!std::is_same_v<decltype(&Derived::onTriggerEnd), OnContact>) hooks |= Component::kTriggerEndHook;
        return hooks;
    }
};

// ---------------------------------------------------------------------------------------------
/// A handle to an interface that a component implements (a class that is neither a component nor a
/// scene object), so that a lower layer can hold a higher layer's component without knowing its
/// type. Empty once the component or its object is gone, as Ref is; a target that no component
/// implements gives an empty handle.
template <class I>
class InterfaceRef {
  public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}  // NOLINT: implicit on purpose, as for pointers
    InterfaceRef(I* target)          // NOLINT
        : ptr_(target), component_(dynamic_cast<Component*>(target)) {
        if (!component_) ptr_ = nullptr;
    }

    [[nodiscard]] I* get() const { return component_.get() ? ptr_ : nullptr; }
    I* operator->() const { return get(); }
    I& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        component_.reset();
    }

  private:
    I* ptr_ = nullptr;
    Ref<Component> component_;
};

// ---------------------------------------------------------------------------------------------
class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    explicit SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    [[nodiscard]] Engine& engine() const { return engine_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    [[nodiscard]] bool compareTag(std::string_view t) const { return tag_ == t; }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int layer);

    // --- activity: an inactive object and all its children get no calls and their colliders are off
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    /// Keeps this object (a root object) when another scene is loaded.
    void keepAcrossScenes() { keepAcrossScenes_ = true; }
    [[nodiscard]] bool keptAcrossScenes() const { return keepAcrossScenes_; }

    // --- transform. Positions are world positions unless named local. Rotation is in degrees about z.
    // The root case inline: the physics reads and writes every ball's place each frame.
    [[nodiscard]] Vec3 position() const { return parent_ ? parentedPosition() : localPosition_; }
    void setPosition(Vec3 p) { parent_ ? setParentedPosition(p) : setLocalPosition(p); }
    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        if (localPosition_ == p) return;
        localPosition_ = p;
        touchTransform();
    }
    [[nodiscard]] float rotation() const;
    void setRotation(float degrees);
    [[nodiscard]] float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    /// Product of the scales up the parent chain.
    [[nodiscard]] Vec3 worldScale() const { return parent_ ? parentedWorldScale() : localScale_; }
    /// Counts changes of this object's or any parent's transform; lets systems skip unchanged objects.
    [[nodiscard]] std::uint64_t transformVersion() const {
        return parent_ ? transformVersion_ + parent_->transformVersion() : transformVersion_;
    }

    [[nodiscard]] SceneObject* parent() const { return parent_; }
    /// Re-parents, keeping the world position unless `keepWorld` is false.
    void setParent(SceneObject* parent, bool keepWorld = true);
    [[nodiscard]] const std::vector<SceneObject*>& children() const { return children_; }
    [[nodiscard]] SceneObject* findChild(std::string_view name) const;  // direct or deeper, by name

    // --- components
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    /// Adds a component whose settings `setup` fills in before its creation hook runs.
    template <class T>
    T& addWith(const std::function<void(T&)>& setup) {
        auto c = std::make_unique<T>();
        T& ref = *c;
        setup(ref);
        attach(std::move(c));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* get() const {
        for (const auto& c : components_)
            if (!c->removed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->removed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// The first component of type T on this object or any of its descendants (active or not).
    template <class T>
    [[nodiscard]] T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getInChildren<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Every hook (Component::Hook bits) any component of this object has overridden since it was
    /// made; a removed component's hooks stay counted. The physics reports a contact only to
    /// objects that listen for its kind.
    [[nodiscard]] std::uint8_t componentHooks() const { return componentHooks_; }
    /// Removes one component at the end of the frame (its onDestroy runs then).
    void removeComponent(Component& c);

    /// Destroys this object and its children at the end of the frame (or after `delay` seconds).
    void destroy(float delay = 0.0f);

  private:
    friend class Engine;
    friend class Component;
    friend bool isComponentAlive(const Component* c);
    template <class T>
    friend class Ref;
    void attach(std::unique_ptr<Component> c);
    void refreshActive();
    void touchTransform() { ++transformVersion_; }
    [[nodiscard]] Vec3 parentedPosition() const;
    void setParentedPosition(Vec3 p);
    [[nodiscard]] Vec3 parentedWorldScale() const;

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool removed_ = false;
    bool keepAcrossScenes_ = false;
    std::uint8_t componentHooks_ = 0;
    Vec3 localPosition_{};
    float localRotation_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    std::uint64_t transformVersion_ = 1;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---------------------------------------------------------------------------------------------
inline bool isComponentAlive(const Component* c) { return c && !c->removed_ && c->object_ && !c->object_->removed_; }

// Called for every component several times a frame: inline.
inline bool Component::activeAndEnabled() const {
    return enabled_ && !removed_ && object_ && object_->activeInHierarchy_ && !object_->destroyed_;
}

template <class T>
Ref<T>::Ref(T* target) : ptr_(target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        owner_ = target->weak_from_this();
    } else {
        owner_ = static_cast<const Component*>(target)->object().weak_from_this();
    }
}

template <class T>
T* Ref<T>::get() const {
    if (!ptr_) return nullptr;
    // Scene objects live and die on the main thread only, so seeing that the owner still exists is
    // enough; taking a share of it (two atomic operations) on every access was a measurable part
    // of a frame with thousands of balls. A component stays in memory as long as its object.
    if (owner_.expired()) return nullptr;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        if (ptr_->removed_) return nullptr;
    } else {
        if (!isComponentAlive(ptr_)) return nullptr;
    }
    return ptr_;
}

}  // namespace rf
