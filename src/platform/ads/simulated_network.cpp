/*
 * Runs rewarded ads locally: a load becomes a delayed task on thread_ that draws its outcome, and
 * a show becomes a ClipRequest handed to the presenter. The presenter's callbacks come back on the
 * main thread and only post to thread_, where the ad's events are raised. The random generator
 * belongs to that thread, while the clip counter is used by startShow() alone.
 */
#include "platform/ads/simulated_network.h"

#include <array>
#include <cmath>

#include "platform/log/log.h"

namespace rf::ads {

namespace {
// Made-up sponsors of our own, one clip each, in turn.
constexpr std::array<const char*, 4> kSponsors = {"Comet Socks", "Pebble Cloud Tea", "Brickworks Juice",
                                                  "Orbit Bakery"};
}  // namespace

// The index wraps around the table: with four sponsors, clip 5 gives 5 % 4 = 1, the second name.
const char* sponsorOfClip(std::uint64_t clip) { return kSponsors[clip % kSponsors.size()]; }

// random_ and thread_ read config_ and not the parameter, which has been moved from by then; this
// relies on config_ being declared first.
SimulatedVideoNetwork::SimulatedVideoNetwork(SimulatedNetworkConfig config, VideoPresenter* presenter)
    : config_(std::move(config)), presenter_(presenter), random_(config_.seed), thread_(config_.clock) {}

// Load tasks hold a bare `this` and use random_ and config_, so the thread has to stop while those
// still exist.
SimulatedVideoNetwork::~SimulatedVideoNetwork() { thread_.stop(); }

void SimulatedVideoNetwork::initialize(std::function<void()> onComplete) {
    rf::log::info("video network: starting (load {} s, fill {}, video {} s, {} clock)", config_.loadSeconds,
                  config_.fill, config_.videoSeconds, config_.clock == NetworkClock::Real ? "real" : "stepped");
    thread_.post([done = std::move(onComplete)] {
        if (done) done();
    });
}

void SimulatedVideoNetwork::tick(float realSeconds) {
    // Only a stepped clock is moved by frames; with the real clock a tick does nothing.
    if (thread_.clock() == NetworkClock::Stepped) thread_.advance(realSeconds);
}

void SimulatedVideoNetwork::startLoad(std::shared_ptr<RewardedAd> ad, const AdRequest& request) {
    if (request.testDevices.empty()) rf::log::warn("video network: ad {} loads without a test device", ad->id());
    thread_.post(
        [this, ad = std::move(ad)] {
            // Drawn here, on the network's thread, in the order the loads come due.
            const double draw = std::generate_canonical<double, 53>(random_);
            // With fill at 0.5, a draw of 0.3 loads and 0.7 does not; fill 0 never loads. At 1 or
            // more the draw is ignored, though it is still taken.
            const bool filled = config_.fill >= 1.0f || draw < double(config_.fill);
            if (filled && ad->transition(RewardedAd::State::Loading, RewardedAd::State::Loaded)) {
                ad->raiseLoaded();
            } else if (ad->transition(RewardedAd::State::Loading, RewardedAd::State::FailedToLoad)) {
                ad->raiseFailedToLoad("No fill");
            }
        },
        config_.loadSeconds);
}

void SimulatedVideoNetwork::startShow(std::shared_ptr<RewardedAd> ad) {
    ClipRequest clip;
    // Counts requests, not clips played: a refused one uses up its sponsor's turn too.
    clip.sponsor = sponsorOfClip(clips_++);
    clip.seconds = config_.videoSeconds;
    // The clip may outlast the network (it is a scene object): it reaches the network weakly.
    const std::weak_ptr<VideoNetwork> weak = weak_from_this();
    clip.finished = [weak, ad, reward = Reward{config_.rewardAmount, config_.rewardType}] {
        // If the network is already gone the reward is dropped; otherwise `self` keeps it alive
        // during the post.
        if (auto self = weak.lock())
            static_cast<SimulatedVideoNetwork&>(*self).thread_.post(
                [ad, reward] { ad->raiseUserEarnedReward(reward); });
    };
    clip.closed = [weak, ad] {
        auto self = weak.lock();
        if (!self) return;
        static_cast<SimulatedVideoNetwork&>(*self).thread_.post([ad] {
            ad->transition(RewardedAd::State::Showing, RewardedAd::State::Shown);
            ad->raiseClosed();
        });
    };
    // Without a presenter, or when it refuses, the ad is used up at once on the calling thread,
    // and only the failure event goes through the network's thread.
    if (!presenter_ || !presenter_->present(std::move(clip))) {
        ad->transition(RewardedAd::State::Showing, RewardedAd::State::Shown);
        thread_.post([ad] { ad->raiseFailedToShow("The video cannot be shown now"); });
        return;
    }
    // SponsorClip calls neither callback from inside present(), so the opening is queued ahead of
    // the reward and the close.
    thread_.post([ad] { ad->raiseOpening(); });
}

}  // namespace rf::ads
