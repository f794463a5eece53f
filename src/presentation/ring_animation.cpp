#include "presentation/ring_animation.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/tween/tween.h"

namespace rowfall {

void RingAnimation::onFirstFrame() {
    newScale = object().localScale();
    offset = 0.01f;
}

void RingAnimation::onFrame() {
    if (rf::tween::reducedMotion()) return;  // no breathing for a player who asked for stillness
    engine().noteMotion(rf::Motion::Gentle);
    // max/min rather than std::clamp: a scene with min above max must not be undefined behaviour.
    newValue = std::max(min, std::min(object().localScale().x + offset, max));
    if (engine().time().frame() % kFramesPerTurn == 0) offset = -offset;
    newScale = {newValue, newValue, 1.0f};
    object().setLocalScale(newScale);
}

}  // namespace rowfall
