#pragma once
// WatchRewardedVideo: the loading indicator of the wait-for-video window ("Ad Load"). It stands
// still until the window opens and stops again when it closes.
#include "platform/scene/object.h"

namespace rowfall {

class WatchRewardedVideo : public rf::Script<WatchRewardedVideo> {
  public:
    /// The indicator's animation (any component: it is switched on and off).
    rf::Ref<rf::Component> loadingAnimator;

    void StartAnimator();
    void StopAnimator();

    /** scene start: switches the indicator off, or reports that there is none */
    void onFirstFrame() override;
};

}  // namespace rowfall
