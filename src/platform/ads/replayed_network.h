#pragma once
// ReplayedVideoNetwork: the video network of a recorded game played back. It decides nothing
// itself: every outcome the recorded game met (a load filled or not, the opening, the reward, the
// close) is raised again at the frame it was raised then, for the ad made in the same order. It
// still shows the video through the presenter, so the screen and the held game time are as they
// were. Events are raised on its own thread, as every network's are.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ads/event_thread.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/ads/video_presenter.h"

namespace rf::ads {

/// An event of a recorded game: raised in the tick of frame `frame` (0: the first played frame)
/// for the ad that slot `slot` held as its `adKey`-th since the game began (0: the one it held
/// then), or, with no slot (-1, as older replays have it), for the ad the network made `adKey`-th.
/// `Created` with a slot says the slot had reached that generation by the end of the frame before:
/// a playback that has not (the recorded game renewed it for a reason older than the game, a
/// failed load's retry) renews it then.
struct ScheduledAdEvent {
    std::uint64_t frame = 0;
    std::uint64_t adKey = 0;
    AdEventRecord::Kind kind = AdEventRecord::Kind::Loaded;
    std::string message;
    Reward reward;
    int slot = -1;
};

/// The game's ad slots, as a playback finds the ad a slot-keyed event names. Called on the
/// network's thread while the main thread waits in tick().
class AdSlotLookup {
  public:
    virtual ~AdSlotLookup() = default;
    /// The ad slot `slot` got as its `generation`-th since the game began (0: the one it held
    /// then), or null.
    [[nodiscard]] virtual std::shared_ptr<RewardedAd> adOf(int slot, std::uint64_t generation) = 0;
    /// How many ads the slot has had since the game began.
    [[nodiscard]] virtual std::uint64_t generation(int slot) = 0;
    /// Gives the slot a new loading ad, as the game does after a failed load.
    virtual void renew(int slot) = 0;
};

class ReplayedVideoNetwork final : public VideoNetwork {
  public:
    /// `events` in the order they were raised; `videoSeconds` is how long the recorded game's videos were.
    ReplayedVideoNetwork(std::vector<ScheduledAdEvent> events, float videoSeconds);
    ~ReplayedVideoNetwork() override;

    void setPresenter(VideoPresenter* presenter) override { presenter_ = presenter; }
    void initialize(std::function<void()> onComplete) override;
    /** raises this frame's recorded events, then counts the frame */
    void tick(float realSeconds) override;
    void sync() override { thread_.sync(); }
    void shutdown() override { thread_.stop(); }

    /// Puts the ad made `adKey`-th into `state` without raising anything: the state it was in when
    /// the recorded game began. False if no such ad was made.
    bool preset(std::uint64_t adKey, RewardedAd::State state);
    /// Where slot-keyed events find their ads (set once the game's slots exist).
    void setSlots(std::shared_ptr<AdSlotLookup> slots);
    /// Recorded events that named an ad this playback never made.
    [[nodiscard]] int strayEvents() const;

  protected:
    void startLoad(std::shared_ptr<RewardedAd> ad, const AdRequest& request) override;
    void startShow(std::shared_ptr<RewardedAd> ad) override;
    /// Dropped: what the network raises comes from the record.
    void raise(std::function<void()> event) override;
    void created(const std::shared_ptr<RewardedAd>& ad) override;

  private:
    [[nodiscard]] std::shared_ptr<RewardedAd> adAt(std::uint64_t key) const;
    void deliver(const ScheduledAdEvent& event);

    const std::vector<ScheduledAdEvent> events_;
    const float videoSeconds_;
    std::size_t next_ = 0;     // the first event not raised yet
    std::uint64_t frame_ = 0;  // ticks so far
    std::uint64_t clips_ = 0;
    VideoPresenter* presenter_ = nullptr;
    mutable std::mutex mutex_;
    std::shared_ptr<AdSlotLookup> slots_;
    std::vector<std::weak_ptr<RewardedAd>> ads_;  // in the order made
    int stray_ = 0;
    EventThread thread_{NetworkClock::Stepped};  // last: stops before the rest goes
};

}  // namespace rf::ads
