#pragma once
// ScriptedVideoNetwork: the video network's twin for tests. Nothing happens by itself: a load
// stays loading until the test finishes it, and a shown video stays showing until the test ends
// it. Events are still raised on the network's own thread, at the next tick() or sync(), so the
// code under test meets them as it would meet a real network's. Left alone it is the null network:
// nothing ever loads.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/event_thread.h"
#include "platform/ads/rewarded_ad.h"

namespace rf::ads {

class ScriptedVideoNetwork final : public VideoNetwork {
  public:
    ScriptedVideoNetwork();
    ~ScriptedVideoNetwork() override;

    /// Loads succeed as soon as they are asked for.
    bool fillAtOnce = false;
    /// With fillAtOnce, the loaded event is raised before load() returns (while the caller waits).
    bool raiseDuringLoad = false;

    void initialize(std::function<void()> onComplete) override;
    void tick(float) override { thread_.sync(); }
    void sync() override { thread_.sync(); }
    void shutdown() override { thread_.stop(); }

    // --- what the code under test asked for
    [[nodiscard]] int initializeCalls() const;
    [[nodiscard]] int loadRequests() const;
    [[nodiscard]] std::vector<AdRequest> requests() const;
    /// Ads waiting for the outcome of their load, oldest first.
    [[nodiscard]] std::vector<std::shared_ptr<RewardedAd>> loading() const;
    /// Ads whose video is showing, oldest first.
    [[nodiscard]] std::vector<std::shared_ptr<RewardedAd>> showing() const;

    // --- what the network reports (raised on its thread at the next tick or sync)
    void finishLoad(const std::shared_ptr<RewardedAd>& ad, bool filled, const std::string& message = "No fill");
    /// The video ends: the reward (if any), then the close.
    void finishShow(const std::shared_ptr<RewardedAd>& ad, std::optional<Reward> reward);
    /// Single events, in any order the test wants, for any ad (also one no longer in use).
    void emitReward(const std::shared_ptr<RewardedAd>& ad, Reward reward);
    void emitClosed(const std::shared_ptr<RewardedAd>& ad);
    void emitLoaded(const std::shared_ptr<RewardedAd>& ad);

  protected:
    void startLoad(std::shared_ptr<RewardedAd> ad, const AdRequest& request) override;
    void startShow(std::shared_ptr<RewardedAd> ad) override;
    void raise(std::function<void()> event) override { thread_.post(std::move(event)); }

  private:
    mutable std::mutex mutex_;
    int initializeCalls_ = 0;
    std::vector<AdRequest> requests_;
    std::vector<std::shared_ptr<RewardedAd>> loading_;
    std::vector<std::shared_ptr<RewardedAd>> showing_;
    EventThread thread_;  // last: stops before the rest goes
};

}  // namespace rf::ads
