#include "app/replay_recorder.h"

#include <ctime>

#include "ads/rewarded_ads_component.h"
#include "app/options.h"
#include "app/replay_shelf.h"
#include "app/state_dump.h"
#include "daily/daily_challenge_observer.h"
#include "daily/leaderboard_client.h"
#include "foundation/ag.h"
#include "platform/ads/video_ad_system.h"
#include "platform/core/date.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"

namespace rowfall {

namespace {

const char* stateName(rf::ads::RewardedAd::State s) {
    using S = rf::ads::RewardedAd::State;
    switch (s) {
        case S::Created:
            return "Created";
        case S::Loading:
            return "Loading";
        case S::Loaded:
            return "Loaded";
        case S::FailedToLoad:
            return "FailedToLoad";
        case S::Showing:
            return "Showing";
        case S::Shown:
            return "Shown";
    }
    return "Loading";
}

std::string localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace

ReplayRecorder::ReplayRecorder(rf::Engine& engine, std::uint64_t seed, float videoSeconds)
    : engine_(engine), seed_(seed), videoSeconds_(videoSeconds) {}

ReplayRecorder::~ReplayRecorder() {
    if (network_) network_->setObserver({});
}

void ReplayRecorder::sceneLoading(std::string_view name) {
    // The frame that asked for the new scene is left out: played back, it would leave the game too.
    if (recording_) end(true, false);
    if (name == AG::Scenes::Start) begin();
}

void ReplayRecorder::begin() {
    replay_ = Replay{};
    ReplayStart& start = replay_.start;
    // The generator as it stands: the game repeats from here whatever came before it.
    start.seed = seed_;
    start.random = rf::rng().state();
    const bool daily = AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    start.mode = daily ? "daily" : "normal";
    start.day = daily ? AG::Day() : "";
    start.today = rf::Date::now().format("ddMMyyyy");
    std::vector<std::string> names = {std::string(rf::Settings::kFileName), AG::Files::GameSave, AG::Files::Checkpoint,
                                      AG::Files::BallStock, DailyChallengeObserver::kFileName};
    if (daily && isReplayStartFileName(AG::Day())) names.push_back(AG::Day());
    for (const std::string& name : names) {
        if (!rf::files::exists(name)) continue;
        if (auto text = rf::files::readAllText(name, kMaxReplayStartFileBytes)) start.files[name] = std::move(*text);
    }
    start.clock = engine_.clockState();
    start.input = engine_.input().state();
    start.videoSeconds = videoSeconds_;

    ReplayInfo& info = replay_.info;
    info.version = versionString();
    info.mode = start.mode;
    info.day = start.day;
    info.played = localNow();
    info.result = "cut";
    fileName_ = ReplayShelf::fileNameFor(start.mode);
    shelved_ = false;
    encoder_ = ReplayEncoder();
    watch_ = GameWatch{};
    begunThisFrame_ = inFrame_;
    recording_ = true;

    if (auto* ads = engine_.system<rf::ads::VideoAdSystem>(); ads && !network_) {
        network_ = ads->shared();
        network_->setObserver([this](const rf::ads::AdEventRecord& r) { observe(r); });
    }
    std::lock_guard lock(adMutex_);
    adEvents_.clear();
    adKeys_.clear();
    slotKeys_.clear();
    baseGenerations_.clear();
    seenGenerations_.clear();
    nextAdKey_ = 0;
    runningFrame_ = 0;
    adsListening_ = true;
    rf::log::info("replay: recording a {} game", start.mode);
}

void ReplayRecorder::sceneLoaded() {
    if (!recording_) return;
    // The video slots as the game finds them: their ads are the first four a playback makes.
    auto* service = engine_.findFirst<RewardedAdsComponent>();
    std::lock_guard lock(adMutex_);
    adKeys_.clear();
    slotKeys_.clear();
    baseGenerations_.clear();
    replay_.start.adStates.clear();
    std::uint64_t key = 0;
    if (service) {
        for (int i = 0; i < RewardedAdsComponent::kSlots; ++i) {
            const AdSlot& slot = service->slot(i);
            const auto ad = slot.get();
            replay_.start.adStates.push_back(ad ? stateName(ad->state()) : "Loading");
            if (ad) adKeys_[ad->id()] = key;
            ++key;
            baseGenerations_.push_back(slot.generation());
            if (ad) slotKeys_[ad->id()] = {i, 0};
        }
    }
    seenGenerations_ = baseGenerations_;
    nextAdKey_ = key;
}

void ReplayRecorder::lookAtSlots() {
    if (!adsService_) adsService_ = engine_.findFirst<RewardedAdsComponent>();
    RewardedAdsComponent* service = adsService_.get();
    if (!service) return;
    std::lock_guard lock(adMutex_);
    if (!adsListening_) return;
    for (int i = 0; i < RewardedAdsComponent::kSlots && std::size_t(i) < baseGenerations_.size(); ++i) {
        const AdSlot& slot = service->slot(i);
        const std::uint64_t generation = slot.generation();
        if (generation == seenGenerations_[std::size_t(i)]) continue;
        seenGenerations_[std::size_t(i)] = generation;
        const std::uint64_t since = generation - baseGenerations_[std::size_t(i)];
        if (const auto ad = slot.get()) slotKeys_[ad->id()] = {i, since};
        // A playback whose slot is behind by then renews it (the recorded game may have had a reason
        // older than the game, such as the retry of a load that failed before it).
        rf::ads::ScheduledAdEvent e;
        e.frame = replay_.frames.size();  // the next frame
        e.adKey = since;
        e.kind = rf::ads::AdEventRecord::Kind::Created;
        e.slot = i;
        adEvents_.push_back(std::move(e));
    }
}

std::vector<rf::ads::ScheduledAdEvent> ReplayRecorder::adEventsUpTo(std::size_t frames) const {
    std::vector<rf::ads::ScheduledAdEvent> out = adEvents_;
    std::erase_if(out, [&](const rf::ads::ScheduledAdEvent& e) { return e.frame >= frames; });
    return out;
}

void ReplayRecorder::observe(const rf::ads::AdEventRecord& record) {
    std::lock_guard lock(adMutex_);
    if (!adsListening_) return;
    if (record.kind == rf::ads::AdEventRecord::Kind::Created) {
        adKeys_[record.adId] = nextAdKey_++;
        return;
    }
    rf::ads::ScheduledAdEvent e;
    e.frame = runningFrame_;
    // Named by the slot that held it, as a playback finds it whatever order its ads were made in;
    // an ad no slot held when looked at keeps the order it was made in.
    if (const auto held = slotKeys_.find(record.adId); held != slotKeys_.end()) {
        e.slot = held->second.slot;
        e.adKey = held->second.generation;
    } else if (const auto made = adKeys_.find(record.adId); made != adKeys_.end()) {
        e.adKey = made->second;
    } else {
        return;  // an ad no slot of this game held
    }
    e.kind = record.kind;
    e.message = record.message;
    e.reward = record.reward;
    adEvents_.push_back(std::move(e));
}

void ReplayRecorder::frame(float dt, std::vector<FrameEvent> events) {
    inFrame_ = true;
    if (!recording_) return;
    replay_.frames.add(dt, events);
    seconds_ += dt;
    std::lock_guard lock(adMutex_);
    runningFrame_ = replay_.frames.size() - 1;
}

void ReplayRecorder::afterFrame() {
    inFrame_ = false;
    if (!recording_) return;
    if (begunThisFrame_) {
        // Begun inside the frame: the clock and the input as the next frame finds them.
        replay_.start.clock = engine_.clockState();
        replay_.start.input = engine_.input().state();
        begunThisFrame_ = false;
    }
    lookAtSlots();
    const bool wasOver = watch_.reading().over;
    watch_.afterFrame();
    // A daily game's play ends with its result: the replay is whole from here (and can go to the
    // leaderboard from the result window), whatever the player does in the window.
    if (watch_.reading().settled) return end(false, true);
    if (watch_.roundEnded() || (watch_.reading().over && !wasOver)) {
        updateInfo("cut");
        write(false);
    }
}

void ReplayRecorder::updateInfo(const std::string& unfinished) {
    ReplayInfo& info = replay_.info;
    const GameReading& r = watch_.reading();
    if (r.present) {
        info.level = r.level;
        info.score = r.score;
        info.remainingRows = r.remainingRows;
    }
    info.shots = watch_.shots();
    info.result = r.over ? watch_.result() : unfinished;
    info.frames = replay_.frames.size();
    info.seconds = seconds_;
}

void ReplayRecorder::end(bool dropLastFrame, bool withHash) {
    {
        std::lock_guard lock(adMutex_);
        adsListening_ = false;
        replay_.adEvents = adEventsUpTo(replay_.frames.size());
    }
    if (dropLastFrame && replay_.frames.size() > 0) {
        seconds_ -= replay_.frames.delta.back();
        replay_.cut(replay_.frames.size() - 1);
    }
    updateInfo("left");
    if (withHash) replay_.info.finalHash = hashText(stateHash(stateDumpText(dumpState(engine_))));
    recording_ = false;
    write(replay_.info.result != "left");
    seconds_ = 0.0;
}

void ReplayRecorder::write(bool finished) {
    // With writes discarded (--no-save) the file would go nowhere: it is not even encoded.
    if (!writing_ || rf::files::writesDiscarded()) return;
    if (!finished) {
        std::lock_guard lock(adMutex_);
        replay_.adEvents = adEventsUpTo(replay_.frames.size());
    }
    // Only the frames since the last round are packed, so this costs a long game's hundredth round
    // what it cost its first.
    std::string bytes = encoder_.encode(replay_);
    if (!finished && shelved_) {
        // A round's cut of a game already on the shelf: the newer version goes on the writer thread.
        ReplayShelf::keepLater(fileName_, std::move(bytes));
    } else {
        shelved_ = ReplayShelf::keep(fileName_, bytes, replay_.info, finished);
    }
    if (finished && replay_.start.mode == "daily") offerToLeaderboard();
}

void ReplayRecorder::offerToLeaderboard() const {
    // A daily game played to its end waits to be sent with its replay; nothing goes before the
    // player says so on the calendar. A newer game of the same day takes the older one's place.
    const ReplayInfo& info = replay_.info;
    if (info.result != "won" && info.result != "lost") return;
    std::vector<PendingResult> pending = leaderboard::loadPending();
    std::erase_if(pending, [&](const PendingResult& p) { return p.day == replay_.start.day; });
    pending.push_back({replay_.start.day,
                       fileName_,
                       {info.result == "won", info.shots, info.remainingRows, info.score, std::nullopt}});
    if (!leaderboard::savePending(pending))
        rf::log::warn("the finished daily game could not be kept for the leaderboard");
}

void ReplayRecorder::finish() {
    if (recording_) end(false, true);
}

std::optional<std::filesystem::path> ReplayRecorder::finishForWatching() {
    if (!recording_) return lastPath();
    end(true, false);
    rf::files::finishWrites();  // the file is read at once, so its last version must be there
    return lastPath();
}

std::optional<std::filesystem::path> ReplayRecorder::lastPath() const {
    if (fileName_.empty() || !writing_) return std::nullopt;
    return rf::files::root() / kReplaysFolder / fileName_;
}

}  // namespace rowfall
