#pragma once
// VideoAdSystem: the engine's rewarded-video network and the screen its videos play on. Each frame
// it ticks the network (a stepped clock moves by the frame's real seconds). The game reaches the
// network through VideoAdSystem::of(engine); an engine set up without one gets the null network,
// on which nothing ever loads.
#include <memory>

#include "platform/ads/rewarded_ad.h"
#include "platform/ads/simulated_network.h"
#include "platform/ads/video_presenter.h"
#include "platform/scene/engine.h"

namespace rf::ads {

class SponsorClip;

class VideoAdSystem : public EngineSystem, private VideoPresenter {
  public:
    VideoAdSystem(Engine& engine, std::shared_ptr<VideoNetwork> network);
    /// Stops the network's thread before anything else goes.
    ~VideoAdSystem() override;
    VideoAdSystem(const VideoAdSystem&) = delete;
    VideoAdSystem& operator=(const VideoAdSystem&) = delete;

    /// The engine's system, added with the null network on first use.
    static VideoAdSystem& of(Engine& engine);
    /// Adds the simulated network to `engine`.
    static VideoAdSystem& installSimulated(Engine& engine, SimulatedNetworkConfig config);
    /// Adds `network` to `engine` (a recorded game's, played back).
    static VideoAdSystem& install(Engine& engine, std::shared_ptr<VideoNetwork> network);

    [[nodiscard]] VideoNetwork& network() { return *network_; }
    [[nodiscard]] std::shared_ptr<VideoNetwork> shared() const { return network_; }
    /// The clip on screen, if one was ever shown.
    [[nodiscard]] SponsorClip* clip() const;

    void frameTick() override;

  private:
    bool present(ClipRequest clip) override;

    Engine& engine_;
    std::shared_ptr<VideoNetwork> network_;
    Ref<SponsorClip> clip_;
};

}  // namespace rf::ads
