#include "presentation/launcher_play_animation.h"

#include "platform/log/log.h"
#include "platform/tween/tween.h"

namespace rowfall {

namespace {
// The next half runs only while the animation is still on its object (the tween itself stops with
// the object).
template <void (LauncherPlayAnimation::*Next)()>
auto thenCall(LauncherPlayAnimation& self) {
    return [ref = rf::Ref<LauncherPlayAnimation>(self)] {
        if (LauncherPlayAnimation* live = ref.get()) (live->*Next)();
    };
}
}  // namespace

void LauncherPlayAnimation::onFirstFrame() { ScaleUp(); }

void LauncherPlayAnimation::ScaleUp() {
    rf::log::debug("ScaleUp");
    if (rf::tween::reducedMotion()) return object().setLocalScale({1.0f, 1.0f, 1.0f});  // no pulsing
    rf::tween::scaleTo(object(), {kUpScale, kUpScale, kUpScale}, kSeconds)
        .ease(rf::Ease::Linear)
        .gentle()
        .onComplete(thenCall<&LauncherPlayAnimation::ScaleDown>(*this));
}

void LauncherPlayAnimation::ScaleDown() {
    rf::log::debug("ScaleDown");
    if (rf::tween::reducedMotion()) return object().setLocalScale({1.0f, 1.0f, 1.0f});
    rf::tween::scaleTo(object(), {kDownScale, kDownScale, kDownScale}, kSeconds)
        .ease(rf::Ease::Linear)
        .gentle()
        .onComplete(thenCall<&LauncherPlayAnimation::ScaleUp>(*this));
}

}  // namespace rowfall
