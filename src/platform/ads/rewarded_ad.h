#pragma once
// The rewarded-video network as the game uses it: initialise, create a rewarded ad for a unit
// identifier, subscribe to its events, load it with a request naming the test device, ask whether
// it is loaded, show it.
//
// Threads: every event is raised on the network's own thread, never on the main thread, and names
// the ad it concerns as its sender. A video's earned-reward event comes before its closed event.
// create, subscribe, load and isLoaded may be called from any thread; show from the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rf::ads {

class RewardedAd;
class VideoNetwork;
class VideoPresenter;

/// What a watched video pays, as the network reports it.
struct Reward {
    double amount = 0.0;
    std::string type;
};

/// A load request. Test devices get test videos.
struct AdRequest {
    std::vector<std::string> testDevices;
};

/// The six events of a rewarded ad. Each may be empty.
struct RewardedAdEvents {
    std::function<void(RewardedAd& sender)> loaded;
    std::function<void(RewardedAd& sender, const std::string& message)> failedToLoad;
    std::function<void(RewardedAd& sender)> opening;
    std::function<void(RewardedAd& sender, const std::string& message)> failedToShow;
    std::function<void(RewardedAd& sender, const Reward& reward)> userEarnedReward;
    std::function<void(RewardedAd& sender)> closed;
};

/// An event the network raised for an ad, as a replay keeps it: which ad (by the network's id) and
/// what happened. `Created` is the network making the ad, before anything is raised for it.
struct AdEventRecord {
    enum class Kind : std::uint8_t { Created, Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed };
    Kind kind = Kind::Created;
    std::uint64_t adId = 0;
    std::string message;  // FailedToLoad, FailedToShow
    Reward reward;        // EarnedReward
};
inline constexpr int kAdEventKinds = 7;
/// Hears every event; called on the thread that raises it (the network's, or the creator's).
using AdEventObserver = std::function<void(const AdEventRecord&)>;

/// One rewarded ad: loads once and shows once. A new one is created for the next video.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
  public:
    enum class State { Created, Loading, Loaded, FailedToLoad, Showing, Shown };

    RewardedAd(std::weak_ptr<VideoNetwork> network, std::uint64_t id, std::string unitId);
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] const std::string& unitId() const { return unitId_; }

    /// Adds a subscriber to the ad's events.
    void subscribe(RewardedAdEvents events);
    /// Starts loading; refused (logged) unless the ad is new.
    void load(const AdRequest& request);
    /// True only after a successful load and until the video is shown.
    [[nodiscard]] bool isLoaded() const;
    /// Shows the video full screen (main thread). An ad that is not loaded reports failedToShow.
    void show();
    [[nodiscard]] State state() const;

    // --- for the networks, on their own thread
    void raiseLoaded();
    void raiseFailedToLoad(const std::string& message);
    void raiseOpening();
    void raiseFailedToShow(const std::string& message);
    void raiseUserEarnedReward(const Reward& reward);
    void raiseClosed();
    /// Moves to `to` if the ad is in `from`; false otherwise.
    bool transition(State from, State to);

  private:
    [[nodiscard]] std::vector<RewardedAdEvents> subscribers() const;

    const std::weak_ptr<VideoNetwork> network_;
    const std::uint64_t id_;
    const std::string unitId_;
    mutable std::mutex mutex_;
    State state_ = State::Created;
    std::vector<RewardedAdEvents> subscribers_;
};

/// A rewarded-video network. Owned through a shared pointer (ads refer back to it weakly).
class VideoNetwork : public std::enable_shared_from_this<VideoNetwork> {
  public:
    virtual ~VideoNetwork() = default;
    VideoNetwork(const VideoNetwork&) = delete;
    VideoNetwork& operator=(const VideoNetwork&) = delete;

    /// Starts the network; `onComplete` runs on the network's thread once it is ready. Loads need
    /// not wait for it.
    virtual void initialize(std::function<void()> onComplete) = 0;
    /// A new ad for `unitId`, not loading yet.
    [[nodiscard]] std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId);

    /** main thread, once a frame, with the frame's real seconds */
    virtual void tick(float realSeconds) = 0;
    /// Waits until the events due by now have been raised (not from the network's thread).
    virtual void sync() = 0;
    /// Stops the network's thread; no event is raised after it returns.
    virtual void shutdown() = 0;

    /// Where full-screen videos play (main thread); networks that show nothing ignore it.
    virtual void setPresenter(VideoPresenter* /*presenter*/) {}

    /// Every event raised from now on (and every ad made) is also told to `observer`; empty to stop
    /// (no call is running once it returns). The observer must not set another.
    void setObserver(AdEventObserver observer);
    /// Tells the observer, if there is one.
    void observe(const AdEventRecord& record);

  protected:
    VideoNetwork() = default;
    friend class RewardedAd;
    /// The ad is now Loading; report its outcome later, on the network's thread.
    virtual void startLoad(std::shared_ptr<RewardedAd> ad, const AdRequest& request) = 0;
    /// The ad is now Showing (main thread); report opening, the reward and the close.
    virtual void startShow(std::shared_ptr<RewardedAd> ad) = 0;
    /// Runs `event` on the network's thread.
    virtual void raise(std::function<void()> event) = 0;
    /// A new ad was made (any thread).
    virtual void created(const std::shared_ptr<RewardedAd>& /*ad*/) {}

  private:
    std::mutex observerMutex_;
    AdEventObserver observer_;
    std::mutex idMutex_;
    std::uint64_t nextId_ = 1;
};

}  // namespace rf::ads
