#pragma once
// Singleton<T>: a component base for game-wide services of which exactly one live instance per class
// is wanted (AG, AudioCenter, ColorTheme, RewardedAdsComponent).
//
//   T::Instance()  finds a live T in the scene (active objects only) or creates one on a fresh object
//                  named "<class name> (Singleton)" that is kept across scene loads.
//
// Once the app has begun to quit, or once an instance of T was destroyed (also with the scene that
// held it), T is shutting down: from then on Instance() returns nothing and warns, every time, even
// if another T still exists. The state belongs to one run of the app (rf::Run) and to one engine of
// it, so a later engine (tests build one after another) starts afresh, and two runs side by side
// have an instance each. Services that must
// outlive a scene change are reached through Instance() rather than placed in scenes.
#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/object.h"

namespace rowfall {

namespace singleton_detail {

/// The namespace-qualified name of a type ("My::ColorTheme"), for object names and log lines. The
/// game's own namespace is where every game class lives, so it is not part of the name: AG's
/// object is "AG (Singleton)", ColorTheme's "My::ColorTheme (Singleton)".
inline std::string typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
    constexpr std::string_view kGame = "rowfall::";
    if (name.starts_with(kGame)) name.erase(0, kGame.size());
    return name;
}

}  // namespace singleton_detail

template <class T>
class Singleton : public rf::Component {
  public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    /// The live instance, found or created. Null only while the app is quitting and no live
    /// instance is left (nothing new is created then), or when no engine exists.
    [[nodiscard]] static T* Instance();

    /** runs when the object holding this instance is removed (or the scene holding it unloads):
        T is shutting down for the rest of this run */
    void onDestroy() override {
        rf::log::info("[Singleton] Instance '{}' destroyed.", className());
        shutDown(engine());
    }

    /** the app is quitting: T is shutting down for the rest of this run */
    void onAppQuit() override {
        rf::log::info("[Singleton] Application quitting; '{}' is shutting down.", className());
        shutDown(engine());
    }

  protected:
    Singleton() = default;

  private:
    static const std::string& className() {
        static const std::string name = singleton_detail::typeName(typeid(T));
        return name;
    }

    // What T keeps for one run of the app (rf::Run), so that two runs in one process never share
    // an instance and a later engine in the same run starts afresh once T's engine has gone.
    struct RunState {
        // The serial of the engine in which T began shutting down; 0 for none. Set, never cleared
        // while that engine lives.
        std::atomic<std::uint64_t> m_ShuttingDown{0};
        // Recursive, so that a T whose creation code asks for T::Instance() again does not
        // deadlock; the inner call then finds the component being created.
        std::recursive_mutex m_Lock;
        rf::Ref<T> m_Instance;
    };
    static RunState& state(const rf::Engine& engine) { return engine.run().template get<RunState>(); }

    static void shutDown(const rf::Engine& engine) { state(engine).m_ShuttingDown.store(engine.serial()); }
    [[nodiscard]] static bool shuttingDown(const rf::Engine& engine) {
        return state(engine).m_ShuttingDown.load() == engine.serial();
    }
};

template <class T>
T* Singleton<T>::Instance() {
    if (!rf::Engine::exists()) {
        rf::log::error("[Singleton] Instance '{}' asked for with no engine. Returning null.", className());
        return nullptr;
    }
    rf::Engine& engine = rf::Engine::current();
    // The shutting-down test is a plain read before the lock. Quitting counts from its first moment,
    // before every quit hook has run.
    if (engine.quitting()) shutDown(engine);
    if (shuttingDown(engine)) {
        rf::log::warn("[Singleton] Instance '{}' already destroyed. Returning null.", className());
        return nullptr;
    }
    RunState& run = state(engine);
    std::lock_guard lock(run.m_Lock);

    // A handle from an earlier engine (or to a removed object) tests empty. One destroyed this frame
    // is still pending removal: its destruction has begun, so T is shutting down.
    T* live = run.m_Instance.get();
    if (live && &live->engine() != &engine) live = nullptr;
    if (live && live->object().destroyed()) {
        shutDown(engine);
        rf::log::warn("[Singleton] Instance '{}' already destroyed. Returning null.", className());
        return nullptr;
    }
    if (live) return live;

    if (T* found = engine.template findFirst<T>()) {
        run.m_Instance = found;
        return found;
    }

    rf::SceneObject& holder = engine.create(className() + " (Singleton)");
    holder.keepAcrossScenes();
    // add() runs T's creation code before it returns.
    T& created = holder.add<T>();
    run.m_Instance = &created;
    return &created;
}

}  // namespace rowfall
