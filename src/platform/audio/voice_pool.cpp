/*
 * Assigns channels to new voices and tracks who owns each one through serial numbers. A caller
 * asks choose() for a channel, acts on the grew or stole flag, then calls occupy(), which fills
 * the slot and returns an id made of the channel and a fresh serial. find() compares that serial
 * with the slot's, so an id goes stale as soon as its channel is released or occupied again.
 * choose() reserves nothing: calling it twice without occupy() in between can return the same
 * channel.
 */
#include "platform/audio/voice_pool.h"

#include <algorithm>

#include "platform/audio/master_bus.h"
#include "platform/audio/sound_file.h"
#include "platform/log/log.h"

namespace rf::audio_detail {

// The length is tested with comparisons that must hold, so a NaN length is refused too.
bool acceptClipRender(const ClipRender& clip) {
    const bool ok = clip.render && clip.takes >= 1 && clip.takes <= kMaxTakes && clip.seconds > 0.0 &&
                    clip.seconds <= kMaxRenderedSeconds && clip.sampleRate >= kMinSampleRate &&
                    clip.sampleRate <= kMaxSampleRate;
    if (!ok) {
        log::warn("[audio] refusing clip '{}': {} takes of {} s at {} Hz{}", clip.name, clip.takes, clip.seconds,
                  clip.sampleRate, clip.render ? "" : ", nothing to render it");
    }
    return ok;
}

VoicePool::VoicePool(int initialChannels, int maxChannels)
    : slots_(static_cast<std::size_t>(std::max(1, initialChannels))),
      maxChannels_(std::max(maxChannels, std::max(1, initialChannels))) {}

VoicePool::Choice VoicePool::choose(ClipId clip, bool loop, double now, const std::function<bool(int)>& sounding) {
    Choice choice;
    if (!loop) {
        int recent = 0;
        for (int ch = 0; ch < size(); ++ch) {
            const Slot& s = slots_[static_cast<std::size_t>(ch)];
            // The margin keeps a voice exactly one window old (as frame times add up) out of the count.
            if (s.serial != 0 && !s.loop && s.clip == clip && now - s.startedAt < kCopyWindowSeconds - 1e-6 &&
                sounding(ch))
                ++recent;
        }
        if (recent >= kMaxCopiesAtOnce) {
            choice.tooManyCopies = true;
            return choice;
        }
    }
    for (int ch = 0; ch < size(); ++ch) {
        const Slot& s = slots_[static_cast<std::size_t>(ch)];
        // A channel without a voice or a fade is taken without calling sounding(). An owned or
        // fading one is taken only once silent, which reclaims one-shots that ended without a
        // release().
        const bool free = s.serial == 0 && !s.fading;
        if (free || !sounding(ch)) {
            choice.channel = ch;
            return choice;
        }
    }
    if (size() < maxChannels_) {
        const int first = size();
        // Doubling stops at the limit: 8 channels with a limit of 12 become 12, and the new voice
        // gets channel 8. The resize can move the slots, so pointers from find() do not survive
        // it.
        slots_.resize(static_cast<std::size_t>(std::min(maxChannels_, size() * 2)));
        choice.channel = first;
        choice.grew = true;
        return choice;
    }
    // Every channel is busy at the limit: a fading one goes first, then the oldest one-shot.
    std::uint64_t oldest = UINT64_MAX;
    for (int ch = 0; ch < size(); ++ch) {
        const Slot& s = slots_[static_cast<std::size_t>(ch)];
        // Start orders begin at 1, so a fading slot's 0 beats each of them. Loops are skipped; if
        // they hold every channel, the result stays -1 and nothing is stolen.
        const std::uint64_t order = s.serial == 0 ? 0 : s.startOrder;
        if (!s.loop && order < oldest) {
            oldest = order;
            choice.channel = ch;
        }
    }
    choice.stole = choice.channel >= 0;
    return choice;
}

VoiceId VoicePool::occupy(int channel, ClipId clip, bool loop, double now) {
    Slot& s = slot(channel);
    s.serial = nextSerial_++;
    if (nextSerial_ == 0) nextSerial_ = 1;  // zero stays the "no voice" value after wrap-around
    s.clip = clip;
    s.loop = loop;
    s.fading = false;
    s.startOrder = nextOrder_++;
    s.startedAt = now;
    return VoiceId{static_cast<std::uint32_t>(channel), s.serial};
}

VoicePool::Slot* VoicePool::find(VoiceId voice) {
    if (!voice.valid() || voice.channel >= slots_.size()) return nullptr;
    Slot& s = slots_[voice.channel];
    return s.serial == voice.serial ? &s : nullptr;
}

const VoicePool::Slot* VoicePool::find(VoiceId voice) const { return const_cast<VoicePool*>(this)->find(voice); }

void VoicePool::release(int channel) {
    if (channel >= 0 && channel < size()) slots_[static_cast<std::size_t>(channel)] = Slot{};
}

void VoicePool::releaseFading(int channel) {
    if (channel < 0 || channel >= size()) return;
    Slot& s = slots_[static_cast<std::size_t>(channel)];
    // The reset clears the serial, so the old id stops resolving at once although the channel is
    // still audible.
    s = Slot{};
    s.fading = true;
}

void VoicePool::releaseAll() {
    for (Slot& s : slots_) s = Slot{};
}

}  // namespace rf::audio_detail
