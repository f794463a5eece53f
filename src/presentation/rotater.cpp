/*
 * Adds to the local angle each frame: speed 50 over 0.02 s gives 1 degree.
 */
#include "presentation/rotater.h"

#include "platform/scene/engine.h"

namespace rowfall {

void Rotater::onAfterFrame() {
    object().setLocalRotation(object().localRotation() + static_cast<float>(speed) * engine().time().delta());
}

}  // namespace rowfall
