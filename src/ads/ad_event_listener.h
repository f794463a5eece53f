#pragma once
// IAdEventListener: how the rewarded-ad service reports to the launcher that registered last (the
// launchers implement it). Every call arrives on the main thread.
//
// IChangeBallRewardReceiver: the ball shop, paid when a ball video's reward arrives. The service
// finds it among the scene's scripts, so it needs to know nothing more of the shop.
#include <string>

namespace rowfall {

class IAdEventListener {
  public:
    virtual ~IAdEventListener() = default;
    /// A video the player was waiting for is ready and about to be shown.
    virtual void CloseWaitPopupWindow() = 0;
    /// The player asked for a video that is not loaded yet.
    virtual void OpenWaitPopupWindow() = 0;
    /// A slot finished loading; true means the player is waiting and the video is shown at once.
    [[nodiscard]] virtual bool IsWaitingForAd() = 0;
    /// A free-stars reward was credited.
    virtual void OpenGetGiftPopupWindow() = 0;
    /// The player asked for a continue video and none is loaded.
    virtual void OpenMessageModal(const std::string& title, const std::string& message) = 0;
    /// Any video was closed.
    virtual void AdClosed() = 0;
    /// No video of the kind the player waits for could be had in time: the wait ends. Where the
    /// wait window still shows, it closes into the "Video Unavailable" message.
    virtual void WaitForAdTimedOut() {}
    /// A video was closed before its end: it paid nothing, and the player is told why.
    virtual void VideoClosedEarly() {}

  protected:
    IAdEventListener() = default;
    IAdEventListener(const IAdEventListener&) = default;
    IAdEventListener& operator=(const IAdEventListener&) = default;
};

class IChangeBallRewardReceiver {
  public:
    virtual ~IChangeBallRewardReceiver() = default;
    /// The free ball whose video was asked for is unlocked and selected.
    virtual void ChangeBallRewardEarned() = 0;

  protected:
    IChangeBallRewardReceiver() = default;
    IChangeBallRewardReceiver(const IChangeBallRewardReceiver&) = default;
    IChangeBallRewardReceiver& operator=(const IChangeBallRewardReceiver&) = default;
};

}  // namespace rowfall
