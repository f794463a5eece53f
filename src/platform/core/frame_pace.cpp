#include "platform/core/frame_pace.h"

#include <algorithm>
#include <cmath>

namespace rf {

FramePace::FramePace(std::chrono::nanoseconds displayPeriod)
    : period_(std::max(displayPeriod, std::chrono::nanoseconds(1'000'000))) {
    const double displayRate = 1e9 / double(period_.count());
    gentleFrames_ = std::max(1, int(std::lround(displayRate / kGentleRate)));
}

int FramePace::wait(Motion motion, FrameWaiter& waiter, bool sleeps) {
    const Clock::time_point now = waiter.now();
    if (motion == Motion::Lively && !sleeps) {
        last_ = now;
        return 1;
    }
    const std::chrono::nanoseconds rest = motion == Motion::Lively ? period_
                                          : motion == Motion::Gentle
                                              ? period_ * gentleFrames_
                                              : std::chrono::nanoseconds(1'000'000'000 / kStillRate);
    // A loop that fell behind starts counting afresh.
    if (last_ + rest < now) last_ = now;
    const Clock::time_point due = last_ + rest;
    const bool woken = waiter.waitUntil(due, motion != Motion::Lively);
    const Clock::time_point end = waiter.now();
    int frames = 1;
    if (motion == Motion::Gentle) {
        // The display frames this wait stood for, each an engine frame (fewer when input woke it).
        const double stood = double((end - last_).count()) / double(period_.count());
        frames = std::clamp(int(std::lround(stood)), 1, gentleFrames_ * 2);
    }
    // Lively frames keep a steady beat; after a rest the beat starts again from now.
    last_ = motion == Motion::Lively && !woken ? due : end;
    return frames;
}

}  // namespace rf
