/*
 * Plays a video network whose outcomes are decided by the caller. startLoad() and startShow() put
 * an ad in the loading or showing list; finishLoad() and finishShow() take it out again and queue
 * the matching events on thread_. The lists, the recorded requests and the initialize count share
 * mutex_, which is released before anything is posted, so listeners run without it held.
 */
#include "platform/ads/scripted_network.h"

#include <algorithm>

namespace rf::ads {

namespace {
// Removes every entry equal to `ad`; an ad that is not in the list leaves the list as it was.
void drop(std::vector<std::shared_ptr<RewardedAd>>& list, const std::shared_ptr<RewardedAd>& ad) {
    list.erase(std::remove(list.begin(), list.end(), ad), list.end());
}
}  // namespace

ScriptedVideoNetwork::ScriptedVideoNetwork() : thread_(NetworkClock::Stepped) {}

ScriptedVideoNetwork::~ScriptedVideoNetwork() { thread_.stop(); }

void ScriptedVideoNetwork::initialize(std::function<void()> onComplete) {
    {
        std::lock_guard lock(mutex_);
        ++initializeCalls_;
    }
    thread_.post([done = std::move(onComplete)] {
        if (done) done();
    });
}

int ScriptedVideoNetwork::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}

int ScriptedVideoNetwork::loadRequests() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
}

std::vector<AdRequest> ScriptedVideoNetwork::requests() const {
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so the caller can walk it while more loads arrive.
    return requests_;
}

std::vector<std::shared_ptr<RewardedAd>> ScriptedVideoNetwork::loading() const {
    std::lock_guard lock(mutex_);
    return loading_;
}

std::vector<std::shared_ptr<RewardedAd>> ScriptedVideoNetwork::showing() const {
    std::lock_guard lock(mutex_);
    return showing_;
}

void ScriptedVideoNetwork::startLoad(std::shared_ptr<RewardedAd> ad, const AdRequest& request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        loading_.push_back(ad);
    }
    if (!fillAtOnce) return;
    // finishLoad() takes mutex_ itself, and a std::mutex cannot be locked twice by one thread, so
    // the block above has to end first.
    finishLoad(ad, true);
    if (raiseDuringLoad) thread_.sync();
}

void ScriptedVideoNetwork::finishLoad(const std::shared_ptr<RewardedAd>& ad, bool filled, const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        drop(loading_, ad);
    }
    thread_.post([ad, filled, message] {
        // The outcome counts only while the ad is still Loading: a second finishLoad() on an ad
        // that has already loaded raises nothing.
        if (filled && ad->transition(RewardedAd::State::Loading, RewardedAd::State::Loaded)) {
            ad->raiseLoaded();
        } else if (!filled && ad->transition(RewardedAd::State::Loading, RewardedAd::State::FailedToLoad)) {
            ad->raiseFailedToLoad(message);
        }
    });
}

void ScriptedVideoNetwork::startShow(std::shared_ptr<RewardedAd> ad) {
    {
        std::lock_guard lock(mutex_);
        showing_.push_back(ad);
    }
    thread_.post([ad] { ad->raiseOpening(); });
}

void ScriptedVideoNetwork::finishShow(const std::shared_ptr<RewardedAd>& ad, std::optional<Reward> reward) {
    {
        std::lock_guard lock(mutex_);
        drop(showing_, ad);
    }
    thread_.post([ad, reward = std::move(reward)] {
        // The reward goes out before the ad turns Shown and before the close, so a listener
        // handling the close already knows whether one was earned.
        if (reward) ad->raiseUserEarnedReward(*reward);
        ad->transition(RewardedAd::State::Showing, RewardedAd::State::Shown);
        ad->raiseClosed();
    });
}

// Raises the event alone: unlike finishShow(), it leaves showing_ and the ad's state untouched.
void ScriptedVideoNetwork::emitReward(const std::shared_ptr<RewardedAd>& ad, Reward reward) {
    thread_.post([ad, reward = std::move(reward)] { ad->raiseUserEarnedReward(reward); });
}

void ScriptedVideoNetwork::emitClosed(const std::shared_ptr<RewardedAd>& ad) {
    thread_.post([ad] { ad->raiseClosed(); });
}

void ScriptedVideoNetwork::emitLoaded(const std::shared_ptr<RewardedAd>& ad) {
    thread_.post([ad] { ad->raiseLoaded(); });
}

}  // namespace rf::ads
