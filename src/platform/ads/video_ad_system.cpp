/*
 * Ties a video network to the engine: the constructor makes this system the network's presenter,
 * frameTick() drives the network's clock, and clips it asks for are passed on to a SponsorClip.
 */
#include "platform/ads/video_ad_system.h"

#include "platform/ads/scripted_network.h"
#include "platform/ads/sponsor_clip.h"

namespace rf::ads {

VideoAdSystem::VideoAdSystem(Engine& engine, std::shared_ptr<VideoNetwork> network)
    : engine_(engine), network_(std::move(network)) {
    network_->setPresenter(this);
}

VideoAdSystem::~VideoAdSystem() {
    // The network is shared and may outlive this system, so it must not keep a pointer to it.
    network_->setPresenter(nullptr);
    network_->shutdown();
}

VideoAdSystem& VideoAdSystem::of(Engine& engine) {
    if (auto* s = engine.system<VideoAdSystem>()) return *s;
    return engine.addSystem<VideoAdSystem>(engine, std::make_shared<ScriptedVideoNetwork>());
}

VideoAdSystem& VideoAdSystem::installSimulated(Engine& engine, SimulatedNetworkConfig config) {
    // No presenter yet: the system's constructor sets itself as one.
    return engine.addSystem<VideoAdSystem>(engine, std::make_shared<SimulatedVideoNetwork>(std::move(config), nullptr));
}

VideoAdSystem& VideoAdSystem::install(Engine& engine, std::shared_ptr<VideoNetwork> network) {
    return engine.addSystem<VideoAdSystem>(engine, std::move(network));
}

SponsorClip* VideoAdSystem::clip() const { return clip_.get(); }

void VideoAdSystem::frameTick() { network_->tick(engine_.time().unscaledDelta()); }

bool VideoAdSystem::present(ClipRequest clip) {
    // Created at the first video, and again if the earlier clip object has been destroyed.
    if (!clip_) clip_ = &SponsorClip::create(engine_);
    return clip_->present(std::move(clip));
}

}  // namespace rf::ads
