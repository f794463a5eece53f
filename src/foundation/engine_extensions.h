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

}  // namespace rowfall
