// The backend that opens in the background (openAudioInBackground, audio.h): a worker opens the
// real backend while the game starts and draws its first frames; until it is there, clips are
// noted and loops wait, and when it arrives (seen at the next update or play) every noted clip is
// handed over, so its samples are made by the real backend's own workers, and the waiting loops start.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/voice_pool.h"
#include "platform/core/startup_marks.h"
#include "platform/log/log.h"

namespace rf {
namespace {

// Voices started before the device is open get channels from here up, apart from the real ones.
constexpr std::uint32_t kWaitingChannels = 0x80000000u;

class DeferredAudio final : public AudioBackend {
  public:
    explicit DeferredAudio(std::function<std::unique_ptr<AudioBackend>()> open)
        : worker_([this, open = std::move(open)] {
              std::unique_ptr<AudioBackend> backend = open ? open() : nullptr;
              startup::mark("sound device");
              {
                  const std::lock_guard lock(mutex_);
                  opened_ = std::move(backend);
                  ready_.store(true);
              }
              // SDL keeps per-thread data (its error text) that it frees itself only on threads it
              // made: this one ends here, so its share goes now rather than leaking.
              SDL_TLSCleanup();
          }) {}

    ~DeferredAudio() override {
        if (worker_.joinable()) worker_.join();  // the device is opened or given up before anything here goes
        real_.reset();
        const std::lock_guard lock(mutex_);
        opened_.reset();
    }
    DeferredAudio(const DeferredAudio&) = delete;
    DeferredAudio& operator=(const DeferredAudio&) = delete;

    ClipId loadClip(const std::string& path) override {
        waitForDevice();  // a file's length is known only once it is decoded
        return note(real_->loadClip(path));
    }

    ClipId loadClipFromSamples(std::vector<float> mono, int sampleRate) override {
        waitForDevice();
        return note(real_->loadClipFromSamples(std::move(mono), sampleRate));
    }

    ClipId loadClipRendered(ClipRender clip) override {
        adoptIfReady();
        if (real_) return note(real_->loadClipRendered(std::move(clip)));
        if (!audio_detail::acceptClipRender(clip)) return {};
        const float seconds = static_cast<float>(clip.seconds);
        clips_.push_back({ClipId{}, seconds});
        waitingClips_.emplace_back(static_cast<std::int32_t>(clips_.size() - 1), std::move(clip));
        return ClipId{static_cast<std::int32_t>(clips_.size() - 1)};
    }

    float clipLength(ClipId clip) const override {
        if (!owns(clip)) return 0.0f;
        const Clip& c = clips_[static_cast<std::size_t>(clip.index)];
        return real_ && c.real.valid() ? real_->clipLength(c.real) : c.seconds;
    }

    VoiceId play(ClipId clip, float volume, bool loop) override {
        adoptIfReady();
        if (!owns(clip)) return {};
        if (real_) return real_->play(clips_[static_cast<std::size_t>(clip.index)].real, volume, loop);
        // A one-shot of the first moments is let go; a loop (the music) starts with the device.
        if (!loop) return {};
        const VoiceId voice{kWaitingChannels + static_cast<std::uint32_t>(waitingVoices_.size()), ++serial_};
        waitingVoices_.push_back({voice, clip, volume, true});
        return voice;
    }

    void stop(VoiceId voice) override {
        if (WaitingVoice* w = waiting(voice)) {
            w->wanted = false;
            return;
        }
        if (real_) real_->stop(toReal(voice));
    }

    void stopAll() override {
        for (WaitingVoice& w : waitingVoices_) w.wanted = false;
        if (real_) real_->stopAll();
    }

    bool isPlaying(VoiceId voice) const override {
        if (const WaitingVoice* w = waiting(voice)) return w->wanted;
        return real_ && real_->isPlaying(toReal(voice));
    }

    void setVolume(VoiceId voice, float volume) override {
        if (WaitingVoice* w = waiting(voice)) {
            w->volume = volume;
            return;
        }
        if (real_) real_->setVolume(toReal(voice), volume);
    }

    void update(float dt) override {
        adoptIfReady();
        if (real_) real_->update(dt);
    }

    std::string_view name() const override { return real_ ? real_->name() : "opening"; }

  private:
    struct Clip {
        ClipId real;  // invalid until the device is open
        float seconds = 0.0f;
    };
    struct WaitingVoice {
        VoiceId voice;
        ClipId clip;
        float volume = 1.0f;
        bool wanted = true;
    };

    bool owns(ClipId clip) const { return clip.valid() && static_cast<std::size_t>(clip.index) < clips_.size(); }

    ClipId note(ClipId real) {
        if (!real.valid()) return {};
        clips_.push_back({real, real_->clipLength(real)});
        return ClipId{static_cast<std::int32_t>(clips_.size() - 1)};
    }

    /// A voice started before the device was open (while it waits, or as its real voice after).
    const WaitingVoice* waiting(VoiceId voice) const {
        if (real_ || voice.channel < kWaitingChannels) return nullptr;
        const std::size_t i = voice.channel - kWaitingChannels;
        return i < waitingVoices_.size() && waitingVoices_[i].voice == voice ? &waitingVoices_[i] : nullptr;
    }
    WaitingVoice* waiting(VoiceId voice) {
        return const_cast<WaitingVoice*>(static_cast<const DeferredAudio*>(this)->waiting(voice));
    }
    VoiceId toReal(VoiceId voice) const {
        if (voice.channel < kWaitingChannels) return voice;
        const auto it = startedVoices_.find(voice.channel);
        return it != startedVoices_.end() && it->second.first == voice.serial ? it->second.second : VoiceId{};
    }

    void waitForDevice() {
        if (real_) return;
        if (worker_.joinable()) worker_.join();
        adoptIfReady();
    }

    void adoptIfReady() {
        if (real_ || !ready_.load()) return;
        {
            const std::lock_guard lock(mutex_);
            real_ = std::move(opened_);
        }
        if (!real_) real_ = makeNullAudio();
        log::info("[audio] the {} backend is open: {} clips and {} voices handed over", real_->name(),
                  waitingClips_.size(), waitingVoices_.size());
        for (auto& [index, render] : waitingClips_)
            clips_[static_cast<std::size_t>(index)].real = real_->loadClipRendered(std::move(render));
        waitingClips_.clear();
        for (const WaitingVoice& w : waitingVoices_) {
            if (!w.wanted) continue;
            const VoiceId real = real_->play(clips_[static_cast<std::size_t>(w.clip.index)].real, w.volume, true);
            startedVoices_[w.voice.channel] = {w.voice.serial, real};
        }
    }

    std::unique_ptr<AudioBackend> real_;  // main thread, once adopted
    std::vector<Clip> clips_;             // by our clip id
    std::vector<std::pair<std::int32_t, ClipRender>> waitingClips_;
    std::vector<WaitingVoice> waitingVoices_;
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, VoiceId>> startedVoices_;  // our channel -> serial, real
    std::uint32_t serial_ = 0;
    std::mutex mutex_;
    std::unique_ptr<AudioBackend> opened_;  // the worker's result, under mutex_
    std::atomic<bool> ready_{false};
    std::thread worker_;  // last: it starts once everything above is made
};

}  // namespace

std::unique_ptr<AudioBackend> openAudioInBackground(std::function<std::unique_ptr<AudioBackend>()> open) {
    return std::make_unique<DeferredAudio>(std::move(open));
}

}  // namespace rf
