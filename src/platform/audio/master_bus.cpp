/*
 * Shapes sample buffers in place: a fade for one voice, and gain plus limiting for the finished
 * mix. Both GainRamp and MasterBus carry their state from one buffer to the next, so consecutive
 * buffers of a stream must go through the same object in order. The two process() overloads share
 * run() and differ only in full scale.
 */
#include "platform/audio/master_bus.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace rf {

int mixerLevel(float volume) {
    // std::clamp lets NaN through, so it is caught before rounding; 0.5 becomes level 64.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(v * 128.0f));
}

void GainRamp::apply(std::span<std::int16_t> samples, int channels) {
    if (channels <= 0 || (rising_ && finished())) return;  // fully in: nothing left to do
    const auto width = static_cast<std::size_t>(channels);
    for (std::size_t frame = 0; frame + width <= samples.size(); frame += width) {
        // Progress is read before it advances, so a 4-frame fade-out scales by 1, 0.75, 0.5, 0.25,
        // then stays at 0.
        const float x = std::min(1.0f, static_cast<float>(done_) / static_cast<float>(frames_));
        const float g = rising_ ? x : 1.0f - x;
        for (std::size_t c = 0; c < width; ++c)
            samples[frame + c] = static_cast<std::int16_t>(std::lround(static_cast<float>(samples[frame + c]) * g));
        if (done_ < frames_) ++done_;
    }
}

// At 44100 Hz the time constant is 3528 frames, after which about 37% of the gap to full level
// remains.
MasterBus::MasterBus(int sampleRate)
    : recover_(1.0f - std::exp(-1.0f / (kMasterReleaseSeconds * static_cast<float>(std::max(sampleRate, 1))))) {}

void MasterBus::process(std::span<std::int16_t> samples, int channels) { run(samples, channels, 32768.0f); }

void MasterBus::process(std::span<float> samples, int channels) { run(samples, channels, 1.0f); }

template <typename Sample>
void MasterBus::run(std::span<Sample> samples, int channels, float fullScale) {
    if (channels <= 0) return;
    const auto width = static_cast<std::size_t>(channels);
    const float ceiling = kMasterCeiling * fullScale;
    for (std::size_t frame = 0; frame + width <= samples.size(); frame += width) {
        float loudest = 0.0f;
        for (std::size_t c = 0; c < width; ++c)
            loudest = std::max(loudest, std::fabs(static_cast<float>(samples[frame + c]) * kMasterGain));
        // Recovery comes before the peak check, so the ceiling still holds for this frame. A float
        // peak of 1.0 is raised to 2.66, the reduction drops to about 0.316, and 0.84 comes out.
        reduction_ += recover_ * (1.0f - reduction_);
        if (loudest * reduction_ > ceiling) reduction_ = ceiling / loudest;
        const float g = kMasterGain * reduction_;
        for (std::size_t c = 0; c < width; ++c) {
            const float v = static_cast<float>(samples[frame + c]) * g;
            if constexpr (std::is_integral_v<Sample>) {
                samples[frame + c] = static_cast<Sample>(std::clamp(std::lround(v), -32768L, 32767L));
            } else {
                samples[frame + c] = v;
            }
        }
    }
}

}  // namespace rf
