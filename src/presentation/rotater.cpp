#include "presentation/rotater.h"

#include "platform/scene/engine.h"

void Rotater::onAfterFrame() {
    object().setLocalRotation(object().localRotation() + static_cast<float>(speed) * engine().time().delta());
}
