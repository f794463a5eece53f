#pragma once
// ReplayDesk: what the screens may ask of the replays the program keeps. The app answers (it owns
// the recorder and the playback); a scene built without it (a test of one screen) finds none, and
// the replay buttons then do nothing.
#include <string>
#include <vector>

#include "platform/core/run.h"

namespace rowfall {

/// One kept replay as a list shows it.
struct ReplayListing {
    std::string when;     // "2026-12-25 14:03"
    std::string mode;     // "normal" or "daily"
    std::string outcome;  // "Level 12, game over", "Won", ...
    std::string length;   // game time, "2:31"
    bool best = false;    // the best game of its mode
};

class ReplayDesk {
  public:
    virtual ~ReplayDesk() = default;
    /// Ends the recording of the game being played and plays it back; the game comes back on the
    /// home screen when the player closes the playback.
    virtual void watchThisGame() = 0;
    /// The kept replays, newest first, the best ones last.
    [[nodiscard]] virtual std::vector<ReplayListing> listing() = 0;
    /// Plays back the `index`-th of listing().
    virtual void watch(std::size_t index) = 0;
    /// Plays back a replay that came from elsewhere (a leaderboard entry's), kept in the data folder
    /// under `name` meanwhile.
    virtual void watchBytes(const std::string& name, const std::string& replay) = 0;
    /// Copies the `index`-th of listing() where a player finds it; the message to show ("Saved to
    /// ~/rowfall-normal-20261225-12.rowfall-replay", or why not).
    [[nodiscard]] virtual std::string share(std::size_t index) = 0;

    /// The program's desk, or null.
    /// The current run's desk (rf::Run), or null.
    [[nodiscard]] static ReplayDesk* current() { return slot().desk; }
    static void setCurrent(ReplayDesk* desk) { slot().desk = desk; }

  private:
    struct Slot {
        ReplayDesk* desk = nullptr;
    };
    static Slot& slot() { return rf::Run::current().get<Slot>(); }
};

}  // namespace rowfall
