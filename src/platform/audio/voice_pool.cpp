#include "platform/audio/voice_pool.h"

#include <algorithm>

namespace rf::audio_detail {

VoicePool::VoicePool(int initialChannels, int maxChannels)
    : slots_(static_cast<std::size_t>(std::max(1, initialChannels))),
      maxChannels_(std::max(maxChannels, std::max(1, initialChannels))) {}

VoicePool::Choice VoicePool::choose(const std::function<bool(int)>& sounding) {
    Choice choice;
    for (int ch = 0; ch < size(); ++ch) {
        const Slot& s = slots_[static_cast<std::size_t>(ch)];
        if (s.serial == 0 || !sounding(ch)) {
            choice.channel = ch;
            return choice;
        }
    }
    if (size() < maxChannels_) {
        const int first = size();
        slots_.resize(static_cast<std::size_t>(std::min(maxChannels_, size() * 2)));
        choice.channel = first;
        choice.grew = true;
        return choice;
    }
    // Every channel is busy at the limit: the oldest one-shot is the least missed.
    std::uint64_t oldest = UINT64_MAX;
    for (int ch = 0; ch < size(); ++ch) {
        const Slot& s = slots_[static_cast<std::size_t>(ch)];
        if (!s.loop && s.startOrder < oldest) {
            oldest = s.startOrder;
            choice.channel = ch;
        }
    }
    choice.stole = choice.channel >= 0;
    return choice;
}

VoiceId VoicePool::occupy(int channel, ClipId clip, bool loop) {
    Slot& s = slot(channel);
    s.serial = nextSerial_++;
    if (nextSerial_ == 0) nextSerial_ = 1;  // zero stays the "no voice" value after wrap-around
    s.clip = clip;
    s.loop = loop;
    s.startOrder = nextOrder_++;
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

void VoicePool::releaseAll() {
    for (Slot& s : slots_) s = Slot{};
}

}  // namespace rf::audio_detail
