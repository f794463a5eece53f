#include "screens/reward_videos.h"

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/object.h"
#include "round/gm.h"
#include "screens/launcher_base.h"

namespace rowfall {

namespace {
// A handle, so a listener whose scene is gone counts as none.
rf::Ref<LauncherBase>& registered() {
    static rf::Ref<LauncherBase> launcher;
    return launcher;
}
}  // namespace

void RewardVideos::UpdateListener(LauncherBase* listener) {
    if (!listener) rf::log::error("RewardVideos.UpdateListener: the listener is null");
    registered() = listener;
}

IAdEventListener* RewardVideos::listener() { return registered().get(); }

void RewardVideos::UserChoseToWatchAd() { unavailable("free stars", true); }

void RewardVideos::UserChoseToWatchAdForContinue() { unavailable("continue", false); }

void RewardVideos::UserChoseToWatchAdForChangeBall() { unavailable("change ball", true); }

void RewardVideos::unavailable(const char* request, bool resumeAPausedGame) {
    rf::log::info("RewardVideos: a {} video was asked for; no video network in this build", request);
    IAdEventListener* l = listener();
    if (!l) {
        rf::log::error("RewardVideos: no listener for the {} video", request);
        return;
    }
    // A game paused behind the window the request came from would otherwise stay paused with
    // nothing on screen to resume it. A game that is over stays over.
    if (GM* g = GM::getInstance(); resumeAPausedGame && g && g->state == GameState::PAUSE) l->AdClosed();
    l->OpenMessageModal(kUnavailableTitle, kUnavailableMessage);
}

}  // namespace rowfall
