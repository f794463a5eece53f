/*
 * Starts one endless tween on the hand at the first frame, or logs an error and leaves when there
 * is no hand.
 */
#include "presentation/start_animation.h"

#include "platform/log/log.h"
#include "platform/tween/tween.h"

namespace rowfall {

void StartAnimation::onFirstFrame() {
    rf::log::info("Move");
    rf::SceneObject* hand = handGO.get();
    if (!hand) {
        rf::log::error("StartAnimation on '{}': no hand to move", object().name());
        return;
    }
    rf::tween::moveTo(*hand, kTarget, kSeconds).ease(rf::Ease::Linear).loop(-1).delay(kDelay);
}

}  // namespace rowfall
