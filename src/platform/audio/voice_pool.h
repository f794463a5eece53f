#pragma once
// Internal to the audio backends: which channel a new voice goes to, and whether it may start.
// Both backends use the same policy so the silent one cuts off exactly the voices the real one would.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/audio.h"

namespace rf::audio_detail {

/// Limits on a rendered clip; nothing sensible comes near them.
inline constexpr double kMaxRenderedSeconds = 600.0;
inline constexpr int kMaxTakes = 16;

/** whether a ClipRender can be used; logs why not */
[[nodiscard]] bool acceptClipRender(const ClipRender& clip);

class VoicePool {
  public:
    struct Slot {
        std::uint32_t serial = 0;  // voice currently owning the channel, 0 when free
        ClipId clip;
        bool loop = false;
        bool fading = false;           // no voice owns it, but it is still fading out
        std::uint64_t startOrder = 0;  // larger is newer
        double startedAt = 0.0;        // the backend's clock, in seconds
    };

    /// What choose() decided: the channel to use (-1 when none), and whether the caller must grow
    /// its channel count to size() or halt the voice that was on the channel. `tooManyCopies` says
    /// the voice was refused because its clip already started kMaxCopiesAtOnce times just now.
    struct Choice {
        int channel = -1;
        bool grew = false;
        bool stole = false;
        bool tooManyCopies = false;
    };

    VoicePool(int initialChannels, int maxChannels);

    /**
     * finds a channel for a new voice of `clip` at time `now`; sounding(channel) says whether a
     * taken or fading channel is still audible. One-shots of a clip that started kMaxCopiesAtOnce
     * times within kCopyWindowSeconds and still sound are refused; loops never are.
     */
    [[nodiscard]] Choice choose(ClipId clip, bool loop, double now, const std::function<bool(int)>& sounding);
    /** puts a new voice on the channel returned by choose() */
    [[nodiscard]] VoiceId occupy(int channel, ClipId clip, bool loop, double now);
    /** the slot a voice lives on, or nullptr when the id is stale or invalid */
    [[nodiscard]] Slot* find(VoiceId voice);
    [[nodiscard]] const Slot* find(VoiceId voice) const;
    void release(int channel);
    /** the voice is gone but its channel fades out: reused only once it is silent */
    void releaseFading(int channel);
    void releaseAll();

    [[nodiscard]] int size() const { return static_cast<int>(slots_.size()); }
    [[nodiscard]] Slot& slot(int channel) { return slots_[static_cast<std::size_t>(channel)]; }
    [[nodiscard]] const Slot& slot(int channel) const { return slots_[static_cast<std::size_t>(channel)]; }

  private:
    std::vector<Slot> slots_;
    int maxChannels_;
    std::uint32_t nextSerial_ = 1;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace rf::audio_detail
