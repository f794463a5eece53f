#pragma once
// The mixing rules both backends share, kept in one place so the sound tests can run a burst of
// voices through exactly what the device does: how a voice's volume becomes a mixer level, how many
// copies of one clip may start together, and the master stage at the end of the mix.
#include <cstdint>
#include <span>

namespace rf {

/// At most this many voices of one clip start within kCopyWindowSeconds; later ones are dropped. A
/// ball hitting ten bricks in one frame sounds no better as ten copies, only louder and harsher.
inline constexpr int kMaxCopiesAtOnce = 3;
inline constexpr double kCopyWindowSeconds = 0.030;

/// The whole mix is raised by this much at the end, so effects played at a tenth of full volume
/// are clearly audible; the limiter below keeps bursts from clipping.
inline constexpr float kMasterGain = 2.66f;  // +8.5 dB
/// The limiter lets no sample past this level (-1.5 dBFS).
inline constexpr float kMasterCeiling = 0.84f;
/// How fast the limiter lets go after a peak.
inline constexpr float kMasterReleaseSeconds = 0.08f;

/// A voice's volume in [0, 1] as the mixer's 0..128 channel level (non-finite counts as silent).
[[nodiscard]] int mixerLevel(float volume);

/**
 * A gain moving linearly between 0 and 1 over a number of frames: a voice's fade in or out, applied
 * to its own sound before it is mixed. A finished fade-out stays at 0, a finished fade-in at 1.
 */
class GainRamp {
  public:
    GainRamp() = default;
    GainRamp(int frames, bool rising) : frames_(frames > 0 ? frames : 1), rising_(rising) {}
    /** scales interleaved 16-bit frames in place and moves the ramp on by their number */
    void apply(std::span<std::int16_t> samples, int channels);
    [[nodiscard]] bool finished() const { return done_ >= frames_; }

  private:
    int frames_ = 1;
    int done_ = 0;
    bool rising_ = false;
};

/**
 * The master stage: the gain, then a peak limiter that pulls the level down at once when a sample
 * would pass the ceiling and lets it recover smoothly. Channels of one frame share the gain, so the
 * stereo image stays put. Runs on the device thread; one object per output stream.
 */
class MasterBus {
  public:
    explicit MasterBus(int sampleRate);
    /** processes interleaved 16-bit frames in place */
    void process(std::span<std::int16_t> samples, int channels);
    /** the same on float samples (full scale 1.0), for offline mixing */
    void process(std::span<float> samples, int channels);

  private:
    template <typename Sample>
    void run(std::span<Sample> samples, int channels, float fullScale);

    float reduction_ = 1.0f;  // the limiter's current gain, 1 when idle
    float recover_;           // per frame, how much of the gap to 1 the reduction closes
};

}  // namespace rf
