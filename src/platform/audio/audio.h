#pragma once
// Sound output for the engine layer: clips are loaded once, voices are single playbacks of a clip.
//
// Two backends share this interface: SDL_mixer (a real or dummy device) and a silent one that
// keeps the same bookkeeping, so "is this still playing?" answers the same with or without a
// sound card. openAudio() picks one and never fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

/// A loaded clip. Ids are never reused within one backend; the default id is invalid.
struct ClipId {
    std::int32_t index = -1;

    [[nodiscard]] constexpr bool valid() const { return index >= 0; }
    constexpr bool operator==(const ClipId&) const = default;
};

/// One playback of a clip. A voice that finished, was stopped or lost its channel to a newer
/// one-shot simply reports "not playing"; a stale id is harmless in every call.
struct VoiceId {
    std::uint32_t channel = 0;
    std::uint32_t serial = 0;  // zero means "no voice" so a default id is always invalid

    [[nodiscard]] constexpr bool valid() const { return serial != 0; }
    constexpr bool operator==(const VoiceId&) const = default;
};

/// A clip given as the way to make it rather than as samples, so a backend renders only what it will
/// play: the silent backend never calls `render` (it needs the length only); the mixer calls it on
/// a worker thread, and a voice started before the samples are ready starts when they are.
struct ClipRender {
    std::string name;      // for log lines
    double seconds = 0.0;  // the length of every take
    int sampleRate = 0;
    int takes = 1;  // voices rotate through the takes, so repeats of one sound differ a little
    /** mono samples in [-1, 1] of one take; called on a worker thread, so it must not touch the game */
    std::function<std::vector<float>(int take)> render;
};

class AudioBackend {
  public:
    AudioBackend() = default;
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    AudioBackend(AudioBackend&&) = delete;
    AudioBackend& operator=(AudioBackend&&) = delete;

    /** loads a WAV or OGG file; a missing, broken or oversized file is logged and gives an invalid id */
    [[nodiscard]] virtual ClipId loadClip(const std::string& path) = 0;
    /** makes a clip from mono samples in [-1, 1]; empty input or a silly rate gives an invalid id */
    [[nodiscard]] virtual ClipId loadClipFromSamples(std::vector<float> mono, int sampleRate) = 0;
    /**
     * a clip rendered when the backend needs it (see ClipRender); no takes, no render function, a
     * silly rate or length gives an invalid id (logged)
     */
    [[nodiscard]] virtual ClipId loadClipRendered(ClipRender clip) = 0;
    /** length in seconds; 0 for an invalid id */
    [[nodiscard]] virtual float clipLength(ClipId clip) const = 0;

    /**
     * starts a new voice; every call gets its own channel, so one-shots of the same clip overlap.
     * A one-shot of a clip that already started kMaxCopiesAtOnce times within kCopyWindowSeconds
     * (master_bus.h, on the clock that update() advances) is dropped: an invalid voice. When every
     * channel is busy the pool grows, and past its limit the oldest one-shot is cut off (loops are
     * never cut). An invalid clip gives an invalid voice and plays nothing. A loop fades in over a
     * few milliseconds, since it need not start on a silent sample.
     */
    virtual VoiceId play(ClipId clip, float volume, bool loop) = 0;
    /** the voice fades out over kStopFadeSeconds and reports "not playing" at once */
    virtual void stop(VoiceId voice) = 0;
    /** every voice ends at once, no fade */
    virtual void stopAll() = 0;
    [[nodiscard]] virtual bool isPlaying(VoiceId voice) const = 0;
    /** volume in [0, 1], clamped */
    virtual void setVolume(VoiceId voice, float volume) = 0;

    /** called once a frame with the frame time; the silent backend ages its voices here */
    virtual void update(float dt) = 0;
    [[nodiscard]] virtual std::string_view name() const = 0;
};

/// Channels a backend starts with, and the most it grows to before it steals from one-shots.
inline constexpr int kAudioInitialChannels = 32;
inline constexpr int kAudioMaxChannels = 256;
/// A stopped voice fades out over this long instead of ending mid-waveform with a click.
inline constexpr double kStopFadeSeconds = 0.015;
/// A loop fades in over this long.
inline constexpr double kLoopFadeInSeconds = 0.010;
/// Sound files above this size are refused before decoding.
inline constexpr std::uintmax_t kAudioMaxFileBytes = 64u * 1024u * 1024u;

/**
 * The game's sound output. Headless (wantSound false) gets the silent backend. Otherwise SDL_mixer
 * on the default device; if that fails, on SDL's dummy driver; if that fails too, the silent
 * backend. Each failure is logged. Only one SDL_mixer backend can be open at a time.
 */
[[nodiscard]] std::unique_ptr<AudioBackend> openAudio(bool wantSound);
/**
 * A backend that is usable at once while `open` (openAudio(true), say) runs on a worker thread, so
 * a window's first frame does not wait for the sound device (probing drivers can take a tenth of a
 * second, more when none answers). Until it is open: clips made with loadClipRendered are noted and
 * handed over when it opens (their samples made by its workers then); a loop started meanwhile
 * starts then; a one-shot is let go (invalid voice). loadClip and loadClipFromSamples wait for the
 * device. The destructor waits for `open` to end. A null result of `open` means the silent backend.
 */
[[nodiscard]] std::unique_ptr<AudioBackend> openAudioInBackground(std::function<std::unique_ptr<AudioBackend>()> open);
/// What openAudio() prints to stderr, once, when there is no sound device to play on.
inline constexpr const char* kNoSoundDeviceLine = "No sound device found; playing without sound";

/// The silent backend on its own, for tests and headless runs.
[[nodiscard]] std::unique_ptr<AudioBackend> makeNullAudio();

/**
 * One attempt at an SDL_mixer backend; nullptr (logged) on failure, with SDL's audio state left as
 * it was found. A non-empty driver name forces that SDL audio driver for this attempt.
 */
[[nodiscard]] std::unique_ptr<AudioBackend> openSdlMixerAudio(std::string_view forcedDriver = {});

}  // namespace rf
