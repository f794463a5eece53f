#pragma once

namespace rowfall {
// RewardVideos: what the launchers ask of the rewarded-video service, and the listener it reports
// to. The video network itself is not in the game yet, so every request ends as one for which no
// video is loaded: the player is told so in the "Message Modal" and nothing is credited. A game
// that was paused to make the request runs again, as it would once a wait for a video is given up.
class LauncherBase;
class IAdEventListener;

class RewardVideos {
  public:
    static constexpr const char* kUnavailableTitle = "Video Unavailable";
    static constexpr const char* kUnavailableMessage =
        "Sorry. There is no any video to show now. Please try again later.";

    /// From now on, ad events of the whole app go to `listener` (the launcher that registered last).
    /// A missing listener is logged and stored anyway.
    static void UpdateListener(LauncherBase* listener);
    /// The registered listener, or null (none yet, or its scene is gone).
    [[nodiscard]] static IAdEventListener* listener();

    /// Free stars.
    static void UserChoseToWatchAd();
    /// Continue after a game over: only the message; the slowed count-down stays as it is.
    static void UserChoseToWatchAdForContinue();
    /// Unlock a ball in the shop.
    static void UserChoseToWatchAdForChangeBall();

  private:
    static void unavailable(const char* request, bool resumeAPausedGame);
};

}  // namespace rowfall
