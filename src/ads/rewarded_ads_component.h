#pragma once
// RewardedAdsComponent: the one service that talks to the rewarded-video network. It keeps four
// ads loaded (game over, free stars, continue, ball), shows the right one when a launcher asks,
// pays the rewards, reloads an ad after it was shown or failed, and reports to the launcher that
// registered last.
//
// Threads: the network raises its events on its own thread. The event handlers only compare and
// replace slots and hand the rest to the main thread through the MainThreadDispatcher; every call
// into the game (listener, preferences, game manager, shop) runs there. A slot is read and written
// whole under its own lock, since the closed handler replaces one while the main thread reads it.
//
// Sections: slots, launcher operations, internal operations, event handlers, dispatched work.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ads/ad_event_listener.h"
#include "foundation/singleton.h"
#include "platform/ads/rewarded_ad.h"

namespace rowfall {

/// One ad slot: the handle of the ad most recently created for it. It counts the ads it has held
/// (its generation) and remembers the last few, so a replay can name an ad as "the slot's n-th"
/// whichever order ads were made in.
class AdSlot {
  public:
    static constexpr std::size_t kRemembered = 8;

    [[nodiscard]] std::shared_ptr<rf::ads::RewardedAd> get() const {
        std::lock_guard lock(mutex_);
        return ad_;
    }
    void set(std::shared_ptr<rf::ads::RewardedAd> ad) {
        std::lock_guard lock(mutex_);
        ad_ = std::move(ad);
        ++generation_;
        held_[generation_ % kRemembered] = ad_;
    }
    /// How many ads the slot has held so far.
    [[nodiscard]] std::uint64_t generation() const {
        std::lock_guard lock(mutex_);
        return generation_;
    }
    /// The ad the slot got as its `generation`-th, if it is one of the last few and still exists.
    [[nodiscard]] std::shared_ptr<rf::ads::RewardedAd> heldAt(std::uint64_t generation) const {
        std::lock_guard lock(mutex_);
        if (generation == 0 || generation > generation_ || generation_ - generation >= kRemembered) return nullptr;
        return held_[generation % kRemembered].lock();
    }
    [[nodiscard]] bool holds(const rf::ads::RewardedAd& ad) const {
        std::lock_guard lock(mutex_);
        return ad_.get() == &ad;
    }
    [[nodiscard]] bool empty() const { return !get(); }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<rf::ads::RewardedAd> ad_;
    std::uint64_t generation_ = 0;
    std::array<std::weak_ptr<rf::ads::RewardedAd>, kRemembered> held_;
};

class RewardedAdsComponent : public Singleton<RewardedAdsComponent> {
  public:
    /// The reward above which a report counts as absurd and pays nothing.
    static constexpr double kMaxRewardAmount = 1000.0;
    /// Game-time seconds before a failed ad is replaced.
    static constexpr float kRetrySeconds = 5.0f;
    /// Real seconds a player waits for a video of the asked kind before the wait gives up.
    static constexpr float kWaitSeconds = 15.0f;
    static constexpr const char* kClosedEarlyNotice = "Watch to the end to earn the reward";
    /// What the player waits for, if anything: a video pays what was asked for, never another kind.
    enum class Waiting { Nothing, FreeStars, Ball };
    static constexpr const char* kUnavailableTitle = "Video Unavailable";
    static constexpr const char* kUnavailableMessage =
        "Sorry. There is no any video to show now. Please try again later.";

    // --- fields, in declaration order
    AdSlot gameOverRewardedAd;  // loaded and reloaded like the others, never shown
    AdSlot freeStarsRewardedAd;
    AdSlot continueRewardedAd;
    AdSlot changeBallRewardedAd;
    std::string adUnitId;

    RewardedAdsComponent() = default;

    /** at creation: the dispatcher, the network, then the four slots in order */
    void onCreate() override;
    /** no event reaches this service once it is gone */
    void onDestroy() override;
    /** every frame: the wait for a video gives up after kWaitSeconds of real time */
    void onFrame() override;
    void report(rf::StateReport& r) const override;
    /// What the player waits for now.
    [[nodiscard]] Waiting waiting() const { return waiting_; }

    // --- for the launchers (main thread)
    /// No effect.
    void Init();
    /// Ad events go to `listener` from now on; a missing one is logged and stored anyway.
    void UpdateListener(IAdEventListener* listener);
    /// The registered listener, or null (none, or its scene is gone).
    [[nodiscard]] IAdEventListener* listener() const;
    /// Free stars: shows the free-stars ad if loaded, else a loaded game-over ad (it pays stars
    /// too); otherwise the wait window and a fresh load at once.
    void UserChoseToWatchAd();
    /// Continue after a game over: shows the ad if loaded; otherwise "Video Unavailable".
    void UserChoseToWatchAdForContinue();
    /// A free ball: shows the ad if loaded; otherwise the wait window (the slot loads already).
    void UserChoseToWatchAdForChangeBall();

    // --- internal (any thread)
    [[nodiscard]] std::shared_ptr<rf::ads::RewardedAd> CreateAndLoadRewardedAd(const std::string& unitId);
    /// Replaces the slot holding `sender` with a new loading ad; "sender type is different!" if none.
    void LoadNewAd(const rf::ads::RewardedAd& sender);
    /// The four slots in their order (game over, free stars, continue, ball), for replays.
    static constexpr int kSlots = 4;
    [[nodiscard]] AdSlot& slot(int index);
    /// Gives slot `index` a new loading ad, as LoadNewAd does for the ad it holds.
    void RenewSlot(int index);
    /// Game-time wait (none while the time scale is 0), then LoadNewAd. Main thread.
    rf::Routine DelayedLoadNewAd(std::shared_ptr<rf::ads::RewardedAd> sender);

    // --- event handlers (the network's thread)
    void HandleRewardedAdLoaded(rf::ads::RewardedAd& sender);
    void HandleRewardedAdFailedToLoad(rf::ads::RewardedAd& sender, const std::string& message);
    void HandleRewardedAdOpening(rf::ads::RewardedAd& sender);
    void HandleRewardedAdFailedToShow(rf::ads::RewardedAd& sender, const std::string& message);
    void HandleRewardedAdClosed(rf::ads::RewardedAd& sender);
    void HandleUserEarnedReward(rf::ads::RewardedAd& sender, const rf::ads::Reward& reward);

    // --- dispatched work (main thread, started by the dispatcher)
    rf::Routine handleGameOverAdLoaded();
    rf::Routine handleFreeStarsAdLoaded();
    rf::Routine handleChangeBallAdLoaded();
    rf::Routine handleContinueRewardAdLoaded();
    rf::Routine handleEarnedReward(rf::ads::Reward reward);
    rf::Routine handleContinueReward();
    rf::Routine handleChangeBallReward();
    /// `paid`: the video's reward came before its close; if not, the player is told.
    rf::Routine HandleAdClosed(bool paid = true);

    /// Stars a reported amount pays: truncated toward zero; nothing (0) for a negative, NaN or
    /// absurd amount.
    [[nodiscard]] static int StarsFor(double amount);

  private:
    /// Shared with the event subscriptions, which may outlive this component by a moment.
    struct Link {
        std::atomic<RewardedAdsComponent*> service{nullptr};
    };
    /// Hands `work` to the main thread: the dispatcher starts the routine there in its next
    /// update pass, if this service still exists then.
    void dispatch(std::function<rf::Routine(RewardedAdsComponent&)> work, const char* name);
    /// Shows the slot's video if the player waits for a video of kind `kind` (and is still
    /// waiting): the wait ends and the wait window closes first.
    void showIfWaiting(const AdSlot& slot, Waiting kind);
    /// The same, an error it raises caught and logged ("Exception:").
    void showIfWaitingLogged(const AdSlot& slot, Waiting kind);
    void startWaiting(Waiting kind);
    [[nodiscard]] bool anySlotEmpty() const;
    [[nodiscard]] rf::ads::VideoNetwork* network() const;

    std::shared_ptr<Link> link_ = std::make_shared<Link>();
    std::shared_ptr<rf::ads::VideoNetwork> network_;
    IAdEventListener* listener_ = nullptr;
    rf::Ref<rf::Component> listenerObject_;  // a launcher's handle, so a gone scene's counts as none
    bool listenerIsComponent_ = false;
    Waiting waiting_ = Waiting::Nothing;
    float waitedSeconds_ = 0.0f;
    /// The last ad whose reward was reported (the network's thread reads and writes it).
    std::atomic<std::uint64_t> lastRewardedAd_{0};
};

}  // namespace rowfall
