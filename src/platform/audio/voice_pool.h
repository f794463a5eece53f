#pragma once
// Internal to the audio backends: which channel a new voice goes to.
// Both backends use the same policy so the silent one cuts off exactly the voices the real one would.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/audio.h"

namespace rf::audio_detail {

class VoicePool {
  public:
    struct Slot {
        std::uint32_t serial = 0;  // voice currently owning the channel, 0 when free
        ClipId clip;
        bool loop = false;
        std::uint64_t startOrder = 0;  // larger is newer
    };

    /// What choose() decided: the channel to use (-1 when none), and whether the caller must grow
    /// its channel count to size() or halt the voice that was on the channel.
    struct Choice {
        int channel = -1;
        bool grew = false;
        bool stole = false;
    };

    VoicePool(int initialChannels, int maxChannels);

    /** finds a channel for a new voice; sounding(channel) says whether a taken channel is still audible */
    [[nodiscard]] Choice choose(const std::function<bool(int)>& sounding);
    /** puts a new voice on the channel returned by choose() */
    [[nodiscard]] VoiceId occupy(int channel, ClipId clip, bool loop);
    /** the slot a voice lives on, or nullptr when the id is stale or invalid */
    [[nodiscard]] Slot* find(VoiceId voice);
    [[nodiscard]] const Slot* find(VoiceId voice) const;
    void release(int channel);
    void releaseAll();

    [[nodiscard]] int size() const { return static_cast<int>(slots_.size()); }
    [[nodiscard]] Slot& slot(int channel) { return slots_[static_cast<std::size_t>(channel)]; }

  private:
    std::vector<Slot> slots_;
    int maxChannels_;
    std::uint32_t nextSerial_ = 1;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace rf::audio_detail
