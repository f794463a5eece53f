// The window's frame loop waits as the motion on screen asks: every display frame while things
// move briskly, a frame for every two display frames (running both engine frames) while only
// gentle motion is left, ten a second while nothing moves; input ends a gentle or still wait at
// once. Played on a simulated clock, so seconds of frames take no time and nothing is timed.
#include "platform/core/frame_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = rf::FrameWaiter::Clock;

/// A clock that moves only when the loop waits, with input arriving at given moments.
class SimulatedWaiter final : public rf::FrameWaiter {
  public:
    std::vector<Clock::duration> inputAt;  // since the start, in order
    Clock::time_point start = Clock::time_point{} + 1000s;
    Clock::time_point at = start;

    Clock::time_point now() override { return at; }
    bool waitUntil(Clock::time_point until, bool eventEnds) override {
        for (const Clock::duration d : inputAt)
            if (eventEnds && start + d > at && start + d < until) {
                at = start + d;
                return true;
            }
        if (until > at) at = until;
        return false;
    }
};

struct Count {
    int shown = 0;
    int engineFrames = 0;
    std::vector<Clock::duration> shownAt;
};

/// Frames shown (each drawing 2 ms) over `seconds` of `motion` on a 60 Hz display without vsync.
Count run(rf::Motion motion, SimulatedWaiter& waiter, Clock::duration seconds) {
    rf::FramePace pace(std::chrono::nanoseconds(1'000'000'000 / 60));
    Count c;
    while (waiter.at - waiter.start < seconds) {
        waiter.at += 2ms;  // drawing and showing the frame
        ++c.shown;
        c.shownAt.push_back(waiter.at - waiter.start);
        c.engineFrames += pace.wait(motion, waiter);
    }
    return c;
}

TEST(FramePace, FramesShownAndEngineFramesRunOverTenIdleSeconds) {
    struct Case {
        rf::Motion motion;
        int shown;
        int engineFrames;
    };
    // Gentle shows half the frames, yet runs as many engine frames as lively: frame-counting
    // animations keep their speed. Still shows ten a second.
    for (const Case& c :
         {Case{rf::Motion::Lively, 600, 600}, Case{rf::Motion::Gentle, 300, 600}, Case{rf::Motion::Still, 100, 100}}) {
        SCOPED_TRACE(int(c.motion));
        SimulatedWaiter waiter;
        const Count n = run(c.motion, waiter, 10s);
        EXPECT_NEAR(n.shown, c.shown, 1);
        EXPECT_NEAR(n.engineFrames, c.engineFrames, 2);
    }
}

TEST(FramePace, InputEndsAGentleOrStillWaitAtOnceButNotALivelyOne) {
    for (const rf::Motion motion : {rf::Motion::Gentle, rf::Motion::Still, rf::Motion::Lively}) {
        SCOPED_TRACE(int(motion));
        SimulatedWaiter waiter;
        const Clock::duration press = 5'000'500us;  // between two frames of every rate
        waiter.inputAt = {press};
        const Count n = run(motion, waiter, 6s);
        // The first frame shown after the press: at once (its 2 ms of drawing after it), or at
        // the next lively beat.
        Clock::duration next{};
        for (const Clock::duration d : n.shownAt)
            if (d > press) {
                next = d;
                break;
            }
        if (motion == rf::Motion::Lively) {
            EXPECT_GT(next - press, 2ms);
            EXPECT_LE(next - press, 17ms + 2ms);
        } else {
            EXPECT_EQ(next - press, 2ms);
        }
    }
}

TEST(FramePace, AVsyncedLivelyFrameDoesNotWaitAgainAndFastDisplaysKeepGentleNearThirty) {
    SimulatedWaiter waiter;
    rf::FramePace sixty(std::chrono::nanoseconds(1'000'000'000 / 60));
    const Clock::time_point before = waiter.at;
    EXPECT_EQ(sixty.wait(rf::Motion::Lively, waiter, false), 1);
    EXPECT_EQ(waiter.at, before);  // the display's vsync held it back already
    EXPECT_EQ(sixty.gentleFrames(), 2);
    EXPECT_EQ(rf::FramePace(std::chrono::nanoseconds(1'000'000'000 / 144)).gentleFrames(), 5);
    EXPECT_EQ(rf::FramePace(std::chrono::nanoseconds(1'000'000'000 / 30)).gentleFrames(), 1);
}

}  // namespace
