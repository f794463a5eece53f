/*
 * Switches one referenced component on and off as the loading animation.
 */
#include "screens/watch_rewarded_video.h"

#include "platform/log/log.h"

namespace rowfall {

void WatchRewardedVideo::StartAnimator() {
    if (rf::Component* a = loadingAnimator.get()) a->setEnabled(true);
}

void WatchRewardedVideo::StopAnimator() {
    if (rf::Component* a = loadingAnimator.get()) a->setEnabled(false);
}

// The one place that reports a missing indicator; StartAnimator and StopAnimator pass over it
// silently.
void WatchRewardedVideo::onFirstFrame() {
    if (!loadingAnimator) {
        rf::log::error("WatchRewardedVideo.loadingAnimator is null!");
        return;
    }
    loadingAnimator->setEnabled(false);
}

}  // namespace rowfall
