/*
 * Keeps four rewarded-video slots filled and turns the video network's events into popups, stars,
 * a continued game or an unlocked ball. A player's request shows a loaded video at once; without
 * one, the stars and ball requests start a timed wait and the continue request gets a message.
 * Network events arrive on the network's thread, where slots are compared and a closed ad is
 * replaced; what touches the game or the listener goes through MainThreadDispatcher as a routine.
 * An ad that failed to load or show is replaced after a delay. The event closures hold a shared
 * link instead of the component, so they do nothing once the service has gone.
 */
#include "ads/rewarded_ads_component.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

#include "ads/main_thread_dispatcher.h"
#include "foundation/ag.h"
#include "platform/ads/ad_settings.h"
#include "platform/ads/video_ad_system.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "round/gm.h"

namespace rowfall {

using rf::ads::RewardedAd;

namespace {

const char* stateName(const std::shared_ptr<RewardedAd>& ad) {
    // An empty slot reports "None", which is also the fallback below for a state outside the enum.
    if (!ad) return "None";
    switch (ad->state()) {
        case RewardedAd::State::Created:
            return "Created";
        case RewardedAd::State::Loading:
            return "Loading";
        case RewardedAd::State::Loaded:
            return "Loaded";
        case RewardedAd::State::FailedToLoad:
            return "FailedToLoad";
        case RewardedAd::State::Showing:
            return "Showing";
        case RewardedAd::State::Shown:
            return "Shown";
    }
    return "None";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

void RewardedAdsComponent::onCreate() {
    // The dispatcher has to exist before the loads start, because dispatch() drops the work of an
    // event that finds none.
    MainThreadDispatcher::initDispatcher(false);
    network_ = rf::ads::VideoAdSystem::of(engine()).shared();
    // Set before any ad is created: an event that finds the link empty is ignored, a failed load
    // included, and its retry would be lost.
    link_->service = this;
    // The loads below do not wait for the network to be ready.
    network_->initialize([] { rf::log::info("RewardedAdsComponent: the video network is ready"); });
    adUnitId = rf::ads::rewardedUnitId();
    gameOverRewardedAd.set(CreateAndLoadRewardedAd(adUnitId));
    freeStarsRewardedAd.set(CreateAndLoadRewardedAd(adUnitId));
    continueRewardedAd.set(CreateAndLoadRewardedAd(adUnitId));
    changeBallRewardedAd.set(CreateAndLoadRewardedAd(adUnitId));
}

void RewardedAdsComponent::onDestroy() {
    Singleton<RewardedAdsComponent>::onDestroy();
    // From here on a handler finds no service; the barrier lets one that is running finish first.
    link_->service = nullptr;
    if (network_) network_->sync();
}

rf::ads::VideoNetwork* RewardedAdsComponent::network() const { return network_.get(); }

// ---------------------------------------------------------------------------------------------
// For the launchers

void RewardedAdsComponent::Init() {}

// Registers the launcher that gets all later calls. A null listener is logged but still stored,
// which leaves the service without one; registering the same listener again keeps a running wait.
void RewardedAdsComponent::UpdateListener(IAdEventListener* listener) {
    if (!listener) rf::log::error("RewardedAdsComponent.UpdateListener: the listener is null");
    // A wait belongs to the scene it started in: a new scene's launcher waits for nothing.
    if (listener != listener_) waiting_ = Waiting::Nothing;
    listener_ = listener;
    // A listener that is a scene component is also tracked by reference, so listener() can tell
    // when it has been destroyed. Any other kind is held only as a bare pointer and must be
    // replaced before it dies.
    auto* component = dynamic_cast<rf::Component*>(listener);
    listenerIsComponent_ = component != nullptr;
    listenerObject_ = component;
}

IAdEventListener* RewardedAdsComponent::listener() const {
    // The raw pointer would dangle here, so a destroyed component listener is reported as null,
    // and callers check for that.
    if (listenerIsComponent_ && !listenerObject_) return nullptr;
    return listener_;
}

void RewardedAdsComponent::UserChoseToWatchAd() {
    // The game-over slot's reward pays stars as the free-stars one does.
    for (const AdSlot* slot : {&freeStarsRewardedAd, &gameOverRewardedAd}) {
        if (auto ad = slot->get(); ad && ad->isLoaded()) {
            ad->show();
            return;
        }
    }
    rf::log::info("RewardedAdsComponent: no free-stars video loaded; waiting for a new one");
    startWaiting(Waiting::FreeStars);
    // The slot gets a new ad even if its old one was still loading. From then on the old ad
    // matches no slot, so its late events cannot end the wait.
    freeStarsRewardedAd.set(CreateAndLoadRewardedAd(adUnitId));
}

// Starts or restarts the wait. The clock goes back to zero, so a second request gets the full
// kWaitSeconds again, and a request of another kind replaces the first.
void RewardedAdsComponent::startWaiting(Waiting kind) {
    waiting_ = kind;
    waitedSeconds_ = 0.0f;
    if (IAdEventListener* l = listener()) l->OpenWaitPopupWindow();
}

// Counts the wait and ends it after kWaitSeconds. A video that loads later stays in its slot for
// the next request, because showIfWaiting then finds no wait.
void RewardedAdsComponent::onFrame() {
    if (waiting_ == Waiting::Nothing) return;
    // Real time: the wait window stands over a paused game as often as not.
    waitedSeconds_ += engine().time().unscaledDelta();
    if (waitedSeconds_ < kWaitSeconds) return;
    rf::log::info("RewardedAdsComponent: no video could be had in {} s; the wait ends", kWaitSeconds);
    // Cleared before the listener is told, so the timeout is reported once and a new wait started
    // from inside that call is not wiped out.
    waiting_ = Waiting::Nothing;
    if (IAdEventListener* l = listener()) l->WaitForAdTimedOut();
}

// Never starts a wait: without a loaded video the player gets the message at once, and the slot is
// left to its running load or retry.
void RewardedAdsComponent::UserChoseToWatchAdForContinue() {
    if (auto ad = continueRewardedAd.get(); ad && ad->isLoaded()) {
        ad->show();
        return;
    }
    if (IAdEventListener* l = listener()) {
        l->OpenMessageModal(kUnavailableTitle, kUnavailableMessage);
    } else {
        rf::log::error("RewardedAdsComponent.UserChoseToWatchAdForContinue: no listener");
    }
}

void RewardedAdsComponent::UserChoseToWatchAdForChangeBall() {
    if (auto ad = changeBallRewardedAd.get(); ad && ad->isLoaded()) {
        ad->show();
        return;
    }
    // The slot is loading already, or will be retried after its failure.
    startWaiting(Waiting::Ball);
}

// ---------------------------------------------------------------------------------------------
// Internal

std::shared_ptr<RewardedAd> RewardedAdsComponent::CreateAndLoadRewardedAd(const std::string& unitId) {
    // Runs on the main thread at start-up and on request, and on the network's thread when a video
    // closes. The ad is returned while it is still loading; the caller puts it into a slot, which
    // is how later events find out what it is for.
    std::shared_ptr<RewardedAd> ad = network_->createRewardedAd(unitId);
    // The subscriptions reach the service through the link, which empties when it goes.
    const std::shared_ptr<Link> link = link_;
    rf::ads::RewardedAdEvents events;
    events.loaded = [link](RewardedAd& sender) {
        if (auto* s = link->service.load()) s->HandleRewardedAdLoaded(sender);
    };
    events.failedToLoad = [link](RewardedAd& sender, const std::string& message) {
        if (auto* s = link->service.load()) s->HandleRewardedAdFailedToLoad(sender, message);
    };
    events.opening = [link](RewardedAd& sender) {
        if (auto* s = link->service.load()) s->HandleRewardedAdOpening(sender);
    };
    events.failedToShow = [link](RewardedAd& sender, const std::string& message) {
        if (auto* s = link->service.load()) s->HandleRewardedAdFailedToShow(sender, message);
    };
    events.userEarnedReward = [link](RewardedAd& sender, const rf::ads::Reward& reward) {
        if (auto* s = link->service.load()) s->HandleUserEarnedReward(sender, reward);
    };
    events.closed = [link](RewardedAd& sender) {
        if (auto* s = link->service.load()) s->HandleRewardedAdClosed(sender);
    };
    // Subscribing comes before loading, so that a load that ends quickly still finds its handlers.
    ad->subscribe(std::move(events));
    ad->load(rf::ads::AdRequest{{rf::ads::testDeviceId()}});
    return ad;
}

// Replaces the ad in whichever slot holds the sender, compared by identity. A sender that was
// replaced in the meantime, for example during its retry delay, matches no slot and is only
// logged, so a late retry cannot throw out a newer ad.
void RewardedAdsComponent::LoadNewAd(const RewardedAd& sender) {
    for (AdSlot* slot : {&gameOverRewardedAd, &freeStarsRewardedAd, &continueRewardedAd, &changeBallRewardedAd}) {
        if (slot->holds(sender)) {
            slot->set(CreateAndLoadRewardedAd(adUnitId));
            return;
        }
    }
    rf::log::error("sender type is different!");
}

// Index 0 is game-over, 1 free-stars, 2 continue and 3 change-ball; an index out of range gives
// slot 0.
AdSlot& RewardedAdsComponent::slot(int index) {
    AdSlot* slots[kSlots] = {&gameOverRewardedAd, &freeStarsRewardedAd, &continueRewardedAd, &changeBallRewardedAd};
    return *slots[index >= 0 && index < kSlots ? index : 0];
}

void RewardedAdsComponent::RenewSlot(int index) {
    // Checked here because slot() would turn an index such as -1 into 0 and the game-over ad would
    // be replaced by mistake.
    if (index < 0 || index >= kSlots) return;
    slot(index).set(CreateAndLoadRewardedAd(adUnitId));
}

// The sender is taken by value so that the routine's frame keeps the ad alive through the wait;
// LoadNewAd needs it to find the slot.
rf::Routine RewardedAdsComponent::DelayedLoadNewAd(std::shared_ptr<RewardedAd> sender) {
    const std::shared_ptr<Link> link = link_;  // `this` is not used after the wait
    co_await rf::waitSeconds(kRetrySeconds);
    // The service may have been destroyed during the wait, so it is fetched again through the
    // link.
    if (auto* s = link->service.load(); s && sender) s->LoadNewAd(*sender);
}

bool RewardedAdsComponent::anySlotEmpty() const {
    return gameOverRewardedAd.empty() || freeStarsRewardedAd.empty() || continueRewardedAd.empty() ||
           changeBallRewardedAd.empty();
}

// Hands work from the network's thread to the main thread. `work` gets the component as its
// argument, so a pointer to a member routine fits as well as a lambda. The name serves only the
// log.
void RewardedAdsComponent::dispatch(std::function<rf::Routine(RewardedAdsComponent&)> work, const char* name) {
    if (!MainThreadDispatcher::hasInstance()) {
        rf::log::error("RewardedAdsComponent: no dispatcher; {} is dropped", name);
        return;
    }
    MainThreadDispatcher::executeInUpdate([link = link_, work = std::move(work)] {
        // Both are looked up when the action runs, not when it is queued, since either may have
        // gone in between; the work is then skipped.
        RewardedAdsComponent* s = link->service.load();
        MainThreadDispatcher* d = MainThreadDispatcher::instance();
        if (s && d) d->startRoutine(work(*s));
    });
}

// ---------------------------------------------------------------------------------------------
// Event handlers: the network's thread. Only slots are compared here; the rest is dispatched.

void RewardedAdsComponent::HandleRewardedAdLoaded(RewardedAd& sender) {
    // Until onCreate has filled all four slots, an ad that loads may not be in its slot yet. It is
    // only logged, and a later request finds it loaded by asking the ad itself.
    if (anySlotEmpty()) {
        rf::log::info("RewardedAdsComponent: ad {} loaded during start-up", sender.id());
        return;
    }
    if (gameOverRewardedAd.holds(sender)) {
        rf::log::info("RewardedAdsComponent: game-over ad loaded");
        dispatch(&RewardedAdsComponent::handleGameOverAdLoaded, "handleGameOverAdLoaded");
    } else if (freeStarsRewardedAd.holds(sender)) {
        dispatch(&RewardedAdsComponent::handleFreeStarsAdLoaded, "handleFreeStarsAdLoaded");
    } else if (continueRewardedAd.holds(sender)) {
        dispatch(&RewardedAdsComponent::handleContinueRewardAdLoaded, "handleContinueRewardAdLoaded");
    } else if (changeBallRewardedAd.holds(sender)) {
        dispatch(&RewardedAdsComponent::handleChangeBallAdLoaded, "handleChangeBallAdLoaded");
    } else {
        rf::log::error("RewardedAdsComponent: loaded ad {} is in no slot", sender.id());
    }
}

void RewardedAdsComponent::HandleRewardedAdFailedToLoad(RewardedAd& sender, const std::string& message) {
    // Finding no video is everyday traffic for a video network; anything else is worth a warning.
    if (message == "No fill") {
        rf::log::info("RewardedAdsComponent: ad {} found no video (No fill)", sender.id());
    } else {
        rf::log::warn("RewardedAdsComponent: ad {} failed to load: {}", sender.id(), message);
    }
    // The reference is good only during this call, so the queued work takes shared ownership of
    // the ad.
    auto held = sender.shared_from_this();
    // The delay runs as a routine on the main thread, so the network's thread is not held up for
    // kRetrySeconds.
    dispatch([held](RewardedAdsComponent& s) { return s.DelayedLoadNewAd(held); }, "DelayedLoadNewAd");
}

void RewardedAdsComponent::HandleRewardedAdOpening(RewardedAd& sender) {
    rf::log::info("RewardedAdsComponent: ad {} opening", sender.id());
}

void RewardedAdsComponent::HandleRewardedAdFailedToShow(RewardedAd& sender, const std::string& message) {
    rf::log::warn("RewardedAdsComponent: ad {} failed to show: {}", sender.id(), message);
    auto held = sender.shared_from_this();
    // A failed show takes the same path as a failed load: the ad is not shown again but replaced
    // after the delay.
    dispatch([held](RewardedAdsComponent& s) { return s.DelayedLoadNewAd(held); }, "DelayedLoadNewAd");
}

void RewardedAdsComponent::HandleRewardedAdClosed(RewardedAd& sender) {
    // The close counts as paid only if the last rewarded id is this ad's. If ad 7 earned its
    // reward, its close finds 7 and is paid; if ad 8 is then closed early, the stored 7 does not
    // match, and the listener hears that the video paid nothing.
    rf::log::info("RewardedAdsComponent: ad {} closed", sender.id());
    // The reward, if the video earned one, was reported before this close, on this same thread.
    const bool paid = lastRewardedAd_.load() == sender.id();
    // At once, on this thread: the slot gets a fresh ad that starts loading.
    LoadNewAd(sender);
    // The result is copied into the work, because another ad's reward may change the stored id
    // before the main thread gets to it.
    dispatch([paid](RewardedAdsComponent& s) { return s.HandleAdClosed(paid); }, "HandleAdClosed");
}

void RewardedAdsComponent::HandleUserEarnedReward(RewardedAd& sender, const rf::ads::Reward& reward) {
    rf::log::info("RewardedAdsComponent: ad {} earned {} {}", sender.id(), reward.amount, reward.type);
    // Recorded before the slots are compared, so the close counts as paid even when the amount is
    // later refused or the ad is in no slot.
    lastRewardedAd_.store(sender.id());
    // What is paid depends on the slot that holds the ad, so this has to run before the close puts
    // a new ad there. The reported amount counts only for stars; a continue or a ball ignores it.
    if (gameOverRewardedAd.holds(sender) || freeStarsRewardedAd.holds(sender)) {
        dispatch([reward](RewardedAdsComponent& s) { return s.handleEarnedReward(reward); }, "handleEarnedReward");
    } else if (continueRewardedAd.holds(sender)) {
        dispatch(&RewardedAdsComponent::handleContinueReward, "handleContinueReward");
    } else if (changeBallRewardedAd.holds(sender)) {
        dispatch(&RewardedAdsComponent::handleChangeBallReward, "handleChangeBallReward");
    } else {
        rf::log::warn("RewardedAdsComponent: the reward of ad {} matches no slot; nothing is paid", sender.id());
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatched work: the main thread, in the routine's first step

void RewardedAdsComponent::showIfWaiting(const AdSlot& slot, Waiting kind) {
    // A video of another kind would pay for something the player did not ask for (a continue on
    // the home screen pays nothing at all): only the asked kind ends the wait.
    if (waiting_ != kind) return;
    IAdEventListener* l = listener();
    // The listener has the last word: its own wait may have ended while the service still counts
    // one.
    if (!l || !l->IsWaitingForAd()) return;
    // The slot is read again because its ad may have been replaced between the loaded event and
    // this routine.
    auto ad = slot.get();
    if (!ad || !ad->isLoaded()) return;
    // Ended before the calls below, so that onFrame cannot time out a wait that was met, and a
    // second video loading at the same moment is not shown too.
    waiting_ = Waiting::Nothing;
    l->CloseWaitPopupWindow();
    ad->show();
}

// A standard exception from the listener or from showing the ad is logged here and does not leave
// the routine.
void RewardedAdsComponent::showIfWaitingLogged(const AdSlot& slot, Waiting kind) {
    try {
        showIfWaiting(slot, kind);
    } catch (const std::exception& e) {
        rf::log::error("Exception:{}", e.what());
    }
}

rf::Routine RewardedAdsComponent::handleGameOverAdLoaded() {
    // This slot and the free-stars slot both answer a wait for stars. Whichever loads first ends
    // it, and the other stays loaded for the next request.
    showIfWaitingLogged(gameOverRewardedAd, Waiting::FreeStars);
    co_return;
}

rf::Routine RewardedAdsComponent::handleFreeStarsAdLoaded() {
    showIfWaitingLogged(freeStarsRewardedAd, Waiting::FreeStars);
    co_return;
}

rf::Routine RewardedAdsComponent::handleChangeBallAdLoaded() {
    showIfWaitingLogged(changeBallRewardedAd, Waiting::Ball);
    co_return;
}

rf::Routine RewardedAdsComponent::handleContinueRewardAdLoaded() {
    // Nobody waits for a continue video: it is shown on request or not at all.
    rf::log::info("RewardedAdsComponent: continue ad loaded");
    co_return;
}

// Whole stars for a reported amount, cut towards zero: 2.9 gives 2. Negative, non-finite and too
// large amounts give 0.
int RewardedAdsComponent::StarsFor(double amount) {
    // Tested before the cast, as converting a double outside int's range is undefined;
    // kMaxRewardAmount must therefore fit an int. NaN needs the isfinite test, because both
    // comparisons are false for it.
    if (!std::isfinite(amount) || amount < 0.0 || amount > kMaxRewardAmount) return 0;
    return static_cast<int>(std::trunc(amount));
}

rf::Routine RewardedAdsComponent::handleEarnedReward(rf::ads::Reward reward) {
    // StarsFor gives 0 for a refused amount and for a small valid one alike, so the range is
    // tested here too. An amount of 0.5 passes, adds no star and still opens the gift window.
    if (!std::isfinite(reward.amount) || reward.amount < 0.0 || reward.amount > kMaxRewardAmount) {
        // A network that reports nonsense pays nothing, and the gift window would only mislead.
        rf::log::error("RewardedAdsComponent: reward amount {} refused; nothing is paid", reward.amount);
        co_return;
    }
    Preferences& pref = AG::Instance().pref;
    // With 100 stars and an amount of 10.7 the count becomes 110; near the top of the range the
    // sum stops at the limit instead of overflowing.
    pref.StarCount = rf::addSaturated(pref.StarCount, StarsFor(reward.amount));
    // Saved before the popup, so the stars are already stored when the listener is called.
    pref.Save();
    if (IAdEventListener* l = listener()) l->OpenGetGiftPopupWindow();
    co_return;
}

rf::Routine RewardedAdsComponent::handleContinueReward() {
    // There may be no running game by the time this runs; the reward then has no effect.
    if (GM* g = GM::getInstance()) g->ContinueAfterGameOverFromAd();
    co_return;
}

rf::Routine RewardedAdsComponent::handleChangeBallReward() {
    // The receiver is looked up in the scene at this moment; if there is none, nothing is called.
    if (auto* shop = engine().findFirst<IChangeBallRewardReceiver>()) shop->ChangeBallRewardEarned();
    co_return;
}

// Queued after the reward's work, and the dispatcher keeps that order, so for a paid video the
// reward is handled before the listener hears of the close.
rf::Routine RewardedAdsComponent::HandleAdClosed(bool paid) {
    if (IAdEventListener* l = listener()) {
        l->AdClosed();
        if (!paid) l->VideoClosedEarly();
    }
    co_return;
}

// Adds each slot's ad state and the kind of video waited for to the state dump; "waitingFor" is
// empty when no wait runs.
void RewardedAdsComponent::report(rf::StateReport& r) const {
    r.root["ads"] = {{"gameOver", stateName(gameOverRewardedAd.get())},
                     {"freeStars", stateName(freeStarsRewardedAd.get())},
                     {"continue", stateName(continueRewardedAd.get())},
                     {"changeBall", stateName(changeBallRewardedAd.get())},
                     {"waitingFor", waiting_ == Waiting::FreeStars ? "freeStars"
                                    : waiting_ == Waiting::Ball    ? "changeBall"
                                                                   : ""}};
}

}  // namespace rowfall
