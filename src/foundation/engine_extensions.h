#pragma once
// Small conveniences over scene objects.
#include "platform/scene/object.h"

namespace rowfall {

struct EngineExtensions {
    /// The object's T component; one is added first if the object has none.
    template <class T>
    static T& GetOrAddComponent(rf::SceneObject& object) {
        if (T* existing = object.get<T>()) return *existing;
        return object.add<T>();
    }
};

/// Whether `o` is `root` or one of its descendants (a handle copied from a template may point into
/// the template instead).
inline bool isWithin(const rf::SceneObject* o, const rf::SceneObject& root) {
    for (; o != nullptr; o = o->parent())
        if (o == &root) return true;
    return false;
}

}  // namespace rowfall
