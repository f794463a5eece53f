#pragma once
// ObjectPool<T>: idle, inactive copies of one template object on a stack, so that balls can be taken
// and given back during play without making scene objects each time.
//
// T is a component that sits on the template. When T has an int `id`, each copy is numbered with the
// stack size at its creation plus one (1..50 for the first filling; later growth numbers again from
// the stack size at that moment, so numbers repeat).
//
// Copies are made by the pool's maker: a plain engine copy unless its owner gives one (the game
// manager gives its own, so every ball it pools belongs to that game from its creation).
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/object.h"

namespace rowfall {

template <class T>
class ObjectPool {
  public:
    static constexpr int kInitialCount = 50;
    static constexpr int kGrowStep = 10;
    static constexpr int kMaxEnlarge = 500;

    /// Makes one active copy of the template at a position and rotation.
    using Maker = std::function<rf::SceneObject&(const rf::SceneObject& templateObject, rf::Vec3 at, float rotation)>;

    /// Stores the template, position and rotation (degrees about z), then fills the pool with 50
    /// copies, each made by `maker` (an engine copy when none is given).
    ObjectPool(rf::SceneObject& templateObject, rf::Vec3 position, float rotation = 0.0f, Maker maker = {})
        : templateObject(&templateObject), position(position), rotation(rotation), maker_(std::move(maker)) {
        initClone();
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// The top idle copy, still inactive: activating and placing it is the caller's job. An empty
    /// pool first grows by 10. Null only if no copy can be made (the template is gone).
    [[nodiscard]] T* Pop() {
        for (;;) {
            while (!stack.empty()) {
                rf::Ref<T> top = stack.back();
                stack.pop_back();
                // A copy destroyed by someone else (a scene load, say) counts as empty.
                if (T* t = top.get(); t && !t->object().destroyed()) return t;
                rf::log::warn("ObjectPool: a pooled copy was destroyed; dropped");
            }
            const int before = Count();
            Enlarge(Count() + kGrowStep);
            if (Count() == before) {
                rf::log::error("ObjectPool: cannot make new copies; Pop returns null");
                return nullptr;
            }
        }
    }

    /// Puts `b` on top of the stack; it is neither deactivated nor checked for duplicates.
    void Push(T& b) { stack.emplace_back(&b); }

    [[nodiscard]] int Count() const { return static_cast<int>(stack.size()); }

    void initClone() {
        for (int i = 0; i < kInitialCount; ++i) initOneClone();
    }

    void initOneClone() {
        rf::SceneObject* source = templateObject.get();
        if (!source || source->destroyed()) {
            rf::log::error("ObjectPool: the template object is gone; no copy made");
            return;
        }
        rf::SceneObject& copy =
            maker_ ? maker_(*source, position, rotation) : source->engine().clone(*source, position, rotation);
        T* component = copy.get<T>();
        if (!component) {
            rf::log::error("ObjectPool: the template '{}' has no pooled component; copy dropped", source->name());
            copy.destroy();
            return;
        }
        if constexpr (requires(T & t) { t.id = 1; }) component->id = Count() + 1;
        copy.setActive(false);
        stack.emplace_back(component);
    }

    /// Tops the stack up towards `size` idle copies, at most 500 in one call.
    void Enlarge(int size) {
        const auto wanted = static_cast<long long>(size) - Count();  // no overflow for any int size
        const int n = static_cast<int>(std::clamp<long long>(wanted, 0, kMaxEnlarge));
        rf::log::info("Enlarge:{}", n);
        for (int i = 0; i < n; ++i) initOneClone();
    }

    // The pool's state, named as the game's design names it. The stack's top is its back.
    std::vector<rf::Ref<T>> stack;
    rf::Ref<rf::SceneObject> templateObject;
    rf::Vec3 position;
    float rotation = 0.0f;

  private:
    Maker maker_;
};

}  // namespace rowfall
