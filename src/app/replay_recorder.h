#pragma once
// ReplayRecorder: records every game the program plays, from the frame its scene is built. It is
// an engine system, so it hears the game scene being built (and left); the app hands it each
// frame's time step and the changes the window and the player made to the input, just before the
// engine runs the frame, and calls afterFrame() once it has run. The video network's events are
// heard from the network itself, stamped with the frame that raised them.
//
// At the start it notes what the game begins from (see ReplayStart), the random generator's state
// among it. The replay goes to the shelf after every round that ends, so a killed
// game leaves one that plays to its last finished round, and once more when the game ends.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/game_watch.h"
#include "app/replay_file.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/scene/engine.h"

namespace rowfall {

class RewardedAdsComponent;

class ReplayRecorder : public rf::EngineSystem {
  public:
    /// `seed`: the run's; `videoSeconds`: the video network's clip length, a setting that changes play.
    ReplayRecorder(rf::Engine& engine, std::uint64_t seed, float videoSeconds);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    void sceneLoading(std::string_view name) override;
    void sceneLoaded() override;

    /// The frame about to run: its time step and what changed in its input.
    void frame(float dt, std::vector<FrameEvent> events);
    /// The frame has run.
    void afterFrame();
    /// The game ends here (the program quits): the last replay is written with its final state.
    void finish();
    /// As finish(), without the frame that just ran (the one whose input asked for it). The path
    /// of the replay written, or nullopt when no game was recorded.
    std::optional<std::filesystem::path> finishForWatching();

    [[nodiscard]] bool recording() const { return recording_; }
    /// The game being recorded (or the last one), for tests and the list.
    [[nodiscard]] const Replay& replay() const { return replay_; }
    /// Where the current (or last) game's replay is kept.
    [[nodiscard]] std::optional<std::filesystem::path> lastPath() const;
    /// Off: games are still watched but nothing is written (tests that only look).
    void setWriting(bool on) { writing_ = on; }

  private:
    void begin();
    void end(bool dropLastFrame, bool withHash);
    /// The info from the last reading; `unfinished` is the result while the game goes on.
    void updateInfo(const std::string& unfinished);
    void write(bool finished);
    void offerToLeaderboard() const;
    void observe(const rf::ads::AdEventRecord& record);

    rf::Engine& engine_;
    const std::uint64_t seed_;
    const float videoSeconds_;
    bool recording_ = false;
    bool begunThisFrame_ = false;
    bool inFrame_ = false;
    double seconds_ = 0.0;
    bool writing_ = true;
    Replay replay_;
    ReplayEncoder encoder_;  // the game's file, packed as it grows
    std::string fileName_;
    bool shelved_ = false;  // fileName_ was written once: the trimmed shelf already holds it
    GameWatch watch_;
    std::shared_ptr<rf::ads::VideoNetwork> network_;
    // The video network's events arrive on its thread.
    std::mutex adMutex_;
    std::unordered_map<std::uint64_t, std::uint64_t> adKeys_;  // network id -> order made
    std::uint64_t nextAdKey_ = 0;
    struct SlotKey {
        int slot;
        std::uint64_t generation;  // since the game began
    };
    std::unordered_map<std::uint64_t, SlotKey> slotKeys_;  // network id -> the slot that held it
    std::vector<std::uint64_t> baseGenerations_;           // each slot's generation as the game began
    std::vector<std::uint64_t> seenGenerations_;           // ... and when last looked at
    /// Notes which ad each slot holds now (main thread, the network idle); a slot that got a new
    /// ad is recorded for the next frame.
    void lookAtSlots();
    /// The ad service lookAtSlots reads, found once: a search of every component each frame cost
    /// more instructions than the frame's physics.
    rf::Ref<RewardedAdsComponent> adsService_;
    [[nodiscard]] std::vector<rf::ads::ScheduledAdEvent> adEventsUpTo(std::size_t frames) const;
    std::uint64_t runningFrame_ = 0;
    bool adsListening_ = false;
    std::vector<rf::ads::ScheduledAdEvent> adEvents_;
};

}  // namespace rowfall
