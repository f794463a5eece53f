/*
 * Plays recorded ad events back in place of a live network. Each tick() posts the events that have
 * come due to a stepped event thread and waits until deliver() has raised them, so handlers finish
 * before the frame goes on. Loads decide nothing here, and a show only starts a clip; the outcomes
 * come from the record. Ads are found by slot and generation, or by the order in which created()
 * stored them.
 */
#include "platform/ads/replayed_network.h"

#include "platform/ads/simulated_network.h"
#include "platform/log/log.h"

namespace rf::ads {

ReplayedVideoNetwork::ReplayedVideoNetwork(std::vector<ScheduledAdEvent> events, float videoSeconds)
    : events_(std::move(events)), videoSeconds_(videoSeconds) {}

ReplayedVideoNetwork::~ReplayedVideoNetwork() { thread_.stop(); }

void ReplayedVideoNetwork::initialize(std::function<void()> onComplete) {
    // On the stepped clock this runs only inside a later tick() or sync(), not when posted.
    thread_.post([done = std::move(onComplete)] {
        if (done) done();
    });
}

void ReplayedVideoNetwork::tick(float) {
    // Stops at the first later event, so events_ must be in frame order. With frame_ at 3 and
    // events at 3, 3 and 5, two are posted and the third waits.
    while (next_ < events_.size() && events_[next_].frame <= frame_) {
        const ScheduledAdEvent& event = events_[next_++];
        // Holding a reference is sound because events_ is const and the thread stops before it is
        // destroyed.
        thread_.post([this, &event] { deliver(event); });
    }
    thread_.sync();
    ++frame_;
}

void ReplayedVideoNetwork::setSlots(std::shared_ptr<AdSlotLookup> slots) {
    std::lock_guard lock(mutex_);
    slots_ = std::move(slots);
}

void ReplayedVideoNetwork::deliver(const ScheduledAdEvent& event) {
    std::shared_ptr<AdSlotLookup> slots;
    {
        std::lock_guard lock(mutex_);
        // Copied out so that mutex_ is free during the lookup calls: renewing a slot makes an ad,
        // and created() takes the same mutex.
        slots = slots_;
    }
    if (event.slot >= 0 && event.kind == AdEventRecord::Kind::Created) {
        if (!slots) return;
        // Bounded: a slot is renewed at most as often as the record says it was.
        for (int i = 0; i < 64 && slots->generation(event.slot) < event.adKey; ++i) slots->renew(event.slot);
        return;
    }
    const std::shared_ptr<RewardedAd> ad =
        event.slot >= 0 ? (slots ? slots->adOf(event.slot, event.adKey) : nullptr) : adAt(event.adKey);
    if (!ad) {
        std::lock_guard lock(mutex_);
        ++stray_;
        rf::log::warn("replay: a recorded video event names ad {} (slot {}), which this playback never made",
                      event.adKey, event.slot);
        return;
    }
    using Kind = AdEventRecord::Kind;
    using State = RewardedAd::State;
    // The same moves of state the network made when it raised them.
    switch (event.kind) {
        case Kind::Created:
            break;
        // State moves before the event, so a handler that asks isLoaded() gets true. The event is
        // raised even if the move is refused.
        case Kind::Loaded:
            ad->transition(State::Loading, State::Loaded);
            ad->raiseLoaded();
            break;
        case Kind::FailedToLoad:
            ad->transition(State::Loading, State::FailedToLoad);
            ad->raiseFailedToLoad(event.message);
            break;
        case Kind::Opening:
            ad->raiseOpening();
            break;
        case Kind::FailedToShow:
            ad->raiseFailedToShow(event.message);
            break;
        case Kind::EarnedReward:
            ad->raiseUserEarnedReward(event.reward);
            break;
        case Kind::Closed:
            ad->transition(State::Showing, State::Shown);
            ad->raiseClosed();
            break;
    }
}

bool ReplayedVideoNetwork::preset(std::uint64_t adKey, RewardedAd::State state) {
    const std::shared_ptr<RewardedAd> ad = adAt(adKey);
    if (!ad) return false;
    // A move happens only from Loading; the result tells whether the ad was found, not whether it
    // moved.
    if (state != RewardedAd::State::Loading) ad->transition(RewardedAd::State::Loading, state);
    return true;
}

int ReplayedVideoNetwork::strayEvents() const {
    std::lock_guard lock(mutex_);
    return stray_;
}

void ReplayedVideoNetwork::startLoad(std::shared_ptr<RewardedAd>, const AdRequest&) {}

void ReplayedVideoNetwork::startShow(std::shared_ptr<RewardedAd> ad) {
    ClipRequest clip;
    clip.sponsor = sponsorOfClip(clips_++);
    clip.seconds = videoSeconds_;
    // With no clip playing, the ad is finished at once, but its closed event still waits for the
    // record.
    if (!presenter_ || !presenter_->present(std::move(clip)))
        ad->transition(RewardedAd::State::Showing, RewardedAd::State::Shown);
}

void ReplayedVideoNetwork::raise(std::function<void()>) {}

void ReplayedVideoNetwork::created(const std::shared_ptr<RewardedAd>& ad) {
    std::lock_guard lock(mutex_);
    ads_.push_back(ad);
}

std::shared_ptr<RewardedAd> ReplayedVideoNetwork::adAt(std::uint64_t key) const {
    std::lock_guard lock(mutex_);
    // Keys count from 0 here, while network ids start at 1. An ad already released also gives
    // null.
    return key < ads_.size() ? ads_[key].lock() : nullptr;
}

}  // namespace rf::ads
