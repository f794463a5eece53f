#pragma once
// SimulatedVideoNetwork: a rewarded-video network without a server. A load succeeds after a set
// time with a set chance ("No fill" otherwise); showing plays a sponsor clip through the presenter;
// a clip played to its end earns the reward, reported before the close. Events come from the
// network's own thread. With the stepped clock and a seed, every outcome repeats exactly.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/ads/event_thread.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/ads/video_presenter.h"

namespace rf::ads {

struct SimulatedNetworkConfig {
    float loadSeconds = 1.5f;  // from load to its outcome
    float fill = 0.9f;         // share of loads that succeed, 0 to 1
    float videoSeconds = 5.0f;
    std::uint64_t seed = 1;
    NetworkClock clock = NetworkClock::Real;
    double rewardAmount = 10.0;
    std::string rewardType = "Stars";
};

/// The made-up sponsor of the `clip`-th video shown (they take turns).
[[nodiscard]] const char* sponsorOfClip(std::uint64_t clip);

class SimulatedVideoNetwork final : public VideoNetwork {
  public:
    /// `presenter` shows the clips; it must outlive the network or be replaced first.
    SimulatedVideoNetwork(SimulatedNetworkConfig config, VideoPresenter* presenter);
    ~SimulatedVideoNetwork() override;

    void setPresenter(VideoPresenter* presenter) override { presenter_ = presenter; }
    [[nodiscard]] const SimulatedNetworkConfig& config() const { return config_; }

    void initialize(std::function<void()> onComplete) override;
    void tick(float realSeconds) override;
    void sync() override { thread_.sync(); }
    void shutdown() override { thread_.stop(); }

  protected:
    void startLoad(std::shared_ptr<RewardedAd> ad, const AdRequest& request) override;
    void startShow(std::shared_ptr<RewardedAd> ad) override;
    void raise(std::function<void()> event) override { thread_.post(std::move(event)); }

  private:
    const SimulatedNetworkConfig config_;
    VideoPresenter* presenter_;
    std::mt19937_64 random_;  // drawn on the network's thread only
    std::uint64_t clips_ = 0;
    EventThread thread_;  // last: stops before the rest goes
};

}  // namespace rf::ads
