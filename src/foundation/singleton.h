#pragma once
// Singleton<T>: a component base for game-wide services of which exactly one live instance per class
// is wanted (AG, AudioCenter, ColorTheme, RewardedAdsComponent).
//
//   T::Instance()  finds a live T in the scene (active objects only) or creates one on a fresh object
//                  named "<class name> (Singleton)" that is kept across scene loads.
//
// A destroyed instance counts as empty: the next Instance() finds or creates another one. An instance
// found in a scene goes with its scene; services that must outlive scene loads are reached through
// Instance() rather than placed in scenes.
#include <cxxabi.h>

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

    /** runs when the object holding this instance is removed (or the scene holding it unloads) */
    void onDestroy() override { rf::log::info("[Singleton] Instance '{}' destroyed.", className()); }

    /** the app is quitting: from now on Instance() hands out only a live instance, never a new one */
    void onAppQuit() override {
        rf::log::info("[Singleton] Application quitting; '{}' makes no new instance.", className());
    }

  protected:
    Singleton() = default;

  private:
    static const std::string& className() {
        static const std::string name = singleton_detail::typeName(typeid(T));
        return name;
    }

    // Recursive, so that a T whose creation code asks for T::Instance() again does not deadlock; the
    // inner call then finds the component being created.
    inline static std::recursive_mutex m_Lock;
    inline static rf::Ref<T> m_Instance;
};

template <class T>
T* Singleton<T>::Instance() {
    if (!rf::Engine::exists()) {
        rf::log::error("[Singleton] Instance '{}' asked for with no engine. Returning null.", className());
        return nullptr;
    }
    rf::Engine& engine = rf::Engine::current();
    std::lock_guard lock(m_Lock);

    // A handle from an earlier engine (or to a removed object) tests empty; one destroyed this frame
    // is still pending removal and must not be handed out either.
    T* live = m_Instance.get();
    if (live && (live->object().destroyed() || &live->engine() != &engine)) live = nullptr;

    if (engine.quitting()) {
        // Quit hooks may still save through a live service, but nothing new is created while the
        // app shuts down.
        if (!live) {
            rf::log::warn("[Singleton] Instance '{}' already destroyed. Returning null.", className());
            m_Instance.reset();
        }
        return live;
    }
    if (live) return live;

    if (T* found = engine.template findFirst<T>()) {
        m_Instance = found;
        return found;
    }

    rf::SceneObject& holder = engine.create(className() + " (Singleton)");
    holder.keepAcrossScenes();
    // add() runs T's creation code before it returns.
    T& created = holder.add<T>();
    m_Instance = &created;
    return &created;
}

}  // namespace rowfall
