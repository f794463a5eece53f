// Silent backend: keeps clip lengths and ages voices in update(), so code that waits for a sound to
// finish behaves as it does with a sound card. It never renders a clip: a length is all it needs.
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/voice_pool.h"
#include "platform/log/log.h"

namespace rf {
namespace {

// Tracks which voices would be sounding without producing any sound. Time moves only in update(),
// so a one-shot lasts until enough frame time has been fed in, it is stopped, or a newer voice
// takes its channel.
class NullAudio final : public AudioBackend {
  public:
    // elapsed_ is sized from voices_, which works because voices_ is declared first and so built
    // first.
    NullAudio() : voices_(kAudioInitialChannels, kAudioMaxChannels), elapsed_(voices_.size(), 0.0) {}

    ClipId loadClip(const std::string& path) override {
        std::string why;
        const auto bytes = audio_detail::readFileCapped(path, kAudioMaxFileBytes, why);
        if (!bytes) {
            log::warn("[audio] cannot load clip '{}': {}", path, why);
            return {};
        }
        const auto info = audio_detail::probeSoundFile(*bytes, why);
        if (!info) {
            log::warn("[audio] cannot load clip '{}': {}", path, why);
            return {};
        }
        // Only the length is kept; the file's bytes are dropped on return.
        return keep(info->seconds());
    }

    ClipId loadClipFromSamples(std::vector<float> mono, int sampleRate) override {
        if (mono.empty() || sampleRate < audio_detail::kMinSampleRate || sampleRate > audio_detail::kMaxSampleRate) {
            log::warn("[audio] refusing a clip of {} samples at {} Hz", mono.size(), sampleRate);
            return {};
        }
        // For example, 22050 samples at 44100 Hz last 0.5 seconds.
        return keep(static_cast<double>(mono.size()) / sampleRate);
    }

    ClipId loadClipRendered(ClipRender clip) override {
        if (!audio_detail::acceptClipRender(clip)) return {};
        return keep(clip.seconds);
    }

    float clipLength(ClipId clip) const override {
        return owns(clip) ? static_cast<float>(lengths_[static_cast<std::size_t>(clip.index)]) : 0.0f;
    }

    VoiceId play(ClipId clip, float /*volume*/, bool loop) override {
        if (!owns(clip)) return {};
        // Finished voices are released in update(), so a taken slot is a sounding one.
        const auto choice = voices_.choose(clip, loop, clock_, [](int) { return true; });
        if (choice.tooManyCopies) return {};
        if (choice.channel < 0) {
            log::warn("[audio] all {} channels hold loops; not playing", voices_.size());
            return {};
        }
        // elapsed_ runs parallel to the channels, so it must grow with the pool before the new
        // channel is indexed.
        if (choice.grew) elapsed_.resize(static_cast<std::size_t>(voices_.size()), 0.0);
        // The channel may have had an earlier voice, whose leftover time would end this one too
        // soon.
        elapsed_[static_cast<std::size_t>(choice.channel)] = 0.0;
        return voices_.occupy(choice.channel, clip, loop, clock_);
    }

    void stop(VoiceId voice) override {
        // The lookup guards the release: a stale id must not free a channel that now belongs to a
        // newer voice.
        if (voices_.find(voice) != nullptr) voices_.release(static_cast<int>(voice.channel));
    }

    void stopAll() override { voices_.releaseAll(); }

    bool isPlaying(VoiceId voice) const override { return voices_.find(voice) != nullptr; }

    // Volume affects neither a voice's length nor whether it counts as playing, so there is
    // nothing to store.
    void setVolume(VoiceId /*voice*/, float /*volume*/) override {}

    void update(float dt) override {
        // The negated comparison also rejects NaN, which would otherwise stick in clock_ and the
        // elapsed times for good; infinity would finish every one-shot at once.
        if (!(dt > 0.0f) || !std::isfinite(dt)) return;
        clock_ += dt;
        for (int ch = 0; ch < voices_.size(); ++ch) {
            auto& slot = voices_.slot(ch);
            // Loops do not age, so they end only through stop() or stopAll().
            if (slot.serial == 0 || slot.loop) continue;
            double& t = elapsed_[static_cast<std::size_t>(ch)];
            t += dt;
            // A 0.05 s clip with 0.016 s frames stands at 0.048 after three updates and is
            // released in the fourth.
            if (t >= lengths_[static_cast<std::size_t>(slot.clip.index)]) voices_.release(ch);
        }
    }

    std::string_view name() const override { return "null"; }

  private:
    bool owns(ClipId clip) const { return clip.valid() && static_cast<std::size_t>(clip.index) < lengths_.size(); }

    // An id is a position in lengths_, which only grows, so ids stay valid and are not reused.
    ClipId keep(double seconds) {
        lengths_.push_back(seconds);
        return ClipId{static_cast<std::int32_t>(lengths_.size() - 1)};
    }

    audio_detail::VoicePool voices_;
    std::vector<double> elapsed_;  // seconds each channel's voice has played
    std::vector<double> lengths_;
    double clock_ = 0.0;  // seconds of update(), for the copy limit
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudio() { return std::make_unique<NullAudio>(); }

}  // namespace rf
