/*
 * Carries a rewarded ad from creation through one load and one show, and passes its events on.
 * State changes go through transition(), which lets one caller win each step. The network does the
 * loading and showing, then calls the raise methods, which tell the network's observer first and
 * the subscribers after. Ads hold the network weakly, so either may go first.
 */
#include "platform/ads/rewarded_ad.h"

#include "platform/log/log.h"

namespace rf::ads {

RewardedAd::RewardedAd(std::weak_ptr<VideoNetwork> network, std::uint64_t id, std::string unitId)
    : network_(std::move(network)), id_(id), unitId_(std::move(unitId)) {}

void RewardedAd::subscribe(RewardedAdEvents events) {
    std::lock_guard lock(mutex_);
    // Past events are not repeated, so subscribe before load() to be sure of hearing its outcome.
    subscribers_.push_back(std::move(events));
}

std::vector<RewardedAdEvents> RewardedAd::subscribers() const {
    std::lock_guard lock(mutex_);
    return subscribers_;
}

// Check and change happen under one lock: of two threads calling load() together, one gets true
// and the other is refused.
bool RewardedAd::transition(State from, State to) {
    std::lock_guard lock(mutex_);
    if (state_ != from) return false;
    state_ = to;
    return true;
}

RewardedAd::State RewardedAd::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool RewardedAd::isLoaded() const { return state() == State::Loaded; }

void RewardedAd::load(const AdRequest& request) {
    if (!transition(State::Created, State::Loading)) {
        rf::log::warn("RewardedAd {}: load refused, the ad was loaded before", id_);
        return;
    }
    if (auto network = network_.lock()) {
        network->startLoad(shared_from_this(), request);
    } else {
        // No event is raised on this path; the failure shows only in the state and the log.
        transition(State::Loading, State::FailedToLoad);
        rf::log::error("RewardedAd {}: no video network", id_);
    }
}

void RewardedAd::show() {
    auto network = network_.lock();
    if (!network) {
        rf::log::error("RewardedAd {}: no video network", id_);
        return;
    }
    // Taking the ad out of Loaded here makes a second show() report failure instead of starting
    // another video.
    if (!transition(State::Loaded, State::Showing)) {
        // The shared pointer keeps the ad alive until the queued event has run.
        auto self = shared_from_this();
        network->raise([self] { self->raiseFailedToShow("The ad is not loaded"); });
        return;
    }
    network->startShow(shared_from_this());
}

// Subscribers are copied out first: a handler may subscribe, load or create ads.
namespace {
void tell(const std::weak_ptr<VideoNetwork>& network, AdEventRecord record) {
    // Going before the subscribers keeps the record in causal order: if a failedToLoad handler
    // creates a new ad, FailedToLoad is recorded before that Created. With the network gone, only
    // the observer is skipped.
    if (auto n = network.lock()) n->observe(record);
}
}  // namespace

void RewardedAd::raiseLoaded() {
    tell(network_, {AdEventRecord::Kind::Loaded, id_, {}, {}});
    for (auto& s : subscribers())
        if (s.loaded) s.loaded(*this);
}
void RewardedAd::raiseFailedToLoad(const std::string& message) {
    tell(network_, {AdEventRecord::Kind::FailedToLoad, id_, message, {}});
    for (auto& s : subscribers())
        if (s.failedToLoad) s.failedToLoad(*this, message);
}
void RewardedAd::raiseOpening() {
    tell(network_, {AdEventRecord::Kind::Opening, id_, {}, {}});
    for (auto& s : subscribers())
        if (s.opening) s.opening(*this);
}
void RewardedAd::raiseFailedToShow(const std::string& message) {
    tell(network_, {AdEventRecord::Kind::FailedToShow, id_, message, {}});
    for (auto& s : subscribers())
        if (s.failedToShow) s.failedToShow(*this, message);
}
void RewardedAd::raiseUserEarnedReward(const Reward& reward) {
    tell(network_, {AdEventRecord::Kind::EarnedReward, id_, {}, reward});
    for (auto& s : subscribers())
        if (s.userEarnedReward) s.userEarnedReward(*this, reward);
}
void RewardedAd::raiseClosed() {
    tell(network_, {AdEventRecord::Kind::Closed, id_, {}, {}});
    for (auto& s : subscribers())
        if (s.closed) s.closed(*this);
}

std::shared_ptr<RewardedAd> VideoNetwork::createRewardedAd(const std::string& unitId) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(idMutex_);
        id = nextId_++;
    }
    // The network must itself be owned by a shared pointer; otherwise this weak pointer is empty
    // and load() fails.
    auto ad = std::make_shared<RewardedAd>(weak_from_this(), id, unitId);
    // Reported before the ad is handed out, so Created precedes every other event of this ad.
    observe({AdEventRecord::Kind::Created, id, {}, {}});
    created(ad);
    return ad;
}

void VideoNetwork::setObserver(AdEventObserver observer) {
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(observer);
}

void VideoNetwork::observe(const AdEventRecord& record) {
    // Called under the lock, so that once setObserver({}) returns no call is still running.
    std::lock_guard lock(observerMutex_);
    // The observer must not create ads or raise events itself: that would come back here and lock
    // a mutex its own thread already holds.
    if (observer_) observer_(record);
}

}  // namespace rf::ads
