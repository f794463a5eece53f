#pragma once
// How much moves on screen, and how a window's frame loop waits for the next frame because of it.
//
//   Lively   anything that moves briskly, and input: every frame the display can show
//   Gentle   only slow decorative motion is left (a pulse, a bob, a breathing button): a frame
//            every other display frame or so, about 30 a second. Such motion moves a pixel or less
//            per display frame and the software renderer snaps copies to whole pixels, so at 60 a
//            second it already changes only every other frame: 30 looks the same. Each shown frame
//            runs the engine frames of the display frames it stands for, so what counts frames
//            (a breathing scale that turns every 50th frame) keeps its speed.
//   Still    nothing moves: ten frames a second, drawing nothing new, so timers, the home screen's
//            demo countdown and game time still keep up with the clock (a frame's time is clamped
//            to a tenth of a second)
//
// Input ends a gentle or still wait at once; a lively frame waits its display frame out, so a
// pointer sending hundreds of moves a second does not run the loop faster than the display.
#include <chrono>
#include <cstdint>

namespace rf {

enum class Motion : std::uint8_t { Still, Gentle, Lively };

/// What the frame loop waits with: the real clock and the window's event queue, or a simulated one.
class FrameWaiter {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~FrameWaiter() = default;
    [[nodiscard]] virtual Clock::time_point now() = 0;
    /// Waits until `until`, or until an event arrives when `eventEnds`; true if an event ended it.
    virtual bool waitUntil(Clock::time_point until, bool eventEnds) = 0;
};

class FramePace {
  public:
    using Clock = FrameWaiter::Clock;
    static constexpr int kGentleRate = 30;
    static constexpr int kStillRate = 10;

    /// `displayPeriod`: one frame of the display (or of the rate frames are paced to without vsync).
    explicit FramePace(std::chrono::nanoseconds displayPeriod);

    /// After a frame was shown with `motion`: waits for the next one through `waiter` (`sleeps`
    /// false: a vsynced display already held the frame back, and a lively frame does not wait).
    /// Returns how many engine frames the next shown frame stands for (1 but after a gentle wait).
    int wait(Motion motion, FrameWaiter& waiter, bool sleeps = true);

    /// Display frames in one gentle frame: the display's rate over kGentleRate, at least 1.
    [[nodiscard]] int gentleFrames() const { return gentleFrames_; }
    [[nodiscard]] std::chrono::nanoseconds displayPeriod() const { return period_; }

  private:
    std::chrono::nanoseconds period_;
    int gentleFrames_ = 1;
    Clock::time_point last_{};  // when the frame being shown was due (or began, after a rest)
};

}  // namespace rf
