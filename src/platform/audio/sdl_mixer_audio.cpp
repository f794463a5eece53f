// SDL_mixer backend: one mixer channel per voice, so one-shots of the same clip overlap.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/voice_pool.h"
#include "platform/log/log.h"

namespace rf {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;

// SDL_mixer's channels are process-wide, so two backends would fight over them.
bool gDeviceOpen = false;

int mixerVolume(float volume) {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

class SdlMixerAudio final : public AudioBackend {
  public:
    SdlMixerAudio() : voices_(kAudioInitialChannels, kAudioMaxChannels) {
        gDeviceOpen = true;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) != 0) {
            frameBytes_ = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
            deviceRate_ = freq;
        }
        Mix_AllocateChannels(voices_.size());
        // Ogg support is loaded on demand; a missing decoder only matters if an Ogg file is loaded.
        if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) log::info("[audio] no Ogg decoder: {}", Mix_GetError());
    }

    ~SdlMixerAudio() override {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gDeviceOpen = false;
    }

    ClipId loadClip(const std::string& path) override {
        std::string why;
        const auto bytes = audio_detail::readFileCapped(path, kAudioMaxFileBytes, why);
        if (!bytes) {
            log::warn("[audio] cannot load clip '{}': {}", path, why);
            return {};
        }
        // SDL_mixer guesses the format of anything else and leaks memory when the guess fails.
        const auto starts = [&](const char* tag) {
            return bytes->size() >= 4 && std::memcmp(bytes->data(), tag, 4) == 0;
        };
        if (!starts("RIFF") && !starts("OggS")) {
            log::warn("[audio] cannot load clip '{}': neither WAV nor Ogg", path);
            return {};
        }
        // Its Ogg path leaks too on streams without a codec header, so those are checked first.
        if (starts("OggS") && !audio_detail::probeSoundFile(*bytes, why)) {
            log::warn("[audio] cannot load clip '{}': {}", path, why);
            return {};
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        Mix_Chunk* chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (chunk == nullptr) {
            log::warn("[audio] cannot load clip '{}': {}", path, Mix_GetError());
            return {};
        }
        return keep(chunk, path);
    }

    ClipId loadClipFromSamples(std::vector<float> mono, int sampleRate) override {
        if (mono.empty() || sampleRate < audio_detail::kMinSampleRate || sampleRate > audio_detail::kMaxSampleRate) {
            log::warn("[audio] refusing a clip of {} samples at {} Hz", mono.size(), sampleRate);
            return {};
        }
        // Going through WAV bytes lets SDL_mixer do the rate and channel conversion it does for files.
        const std::vector<std::uint8_t> wav =
            audio_detail::encodeWav(mono, sampleRate, audio_detail::WavEncoding::Float32);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        Mix_Chunk* chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (chunk == nullptr) {
            log::warn("[audio] cannot make a clip from samples: {}", Mix_GetError());
            return {};
        }
        return keep(chunk, "<samples>");
    }

    float clipLength(ClipId clip) const override {
        if (!owns(clip)) return 0.0f;
        return lengths_[static_cast<std::size_t>(clip.index)];
    }

    VoiceId play(ClipId clip, float volume, bool loop) override {
        if (!owns(clip)) return {};
        const auto choice = voices_.choose([](int ch) { return Mix_Playing(ch) != 0; });
        if (choice.channel < 0) {
            log::warn("[audio] all {} channels hold loops; not playing", voices_.size());
            return {};
        }
        if (choice.grew) Mix_AllocateChannels(voices_.size());
        if (choice.stole) Mix_HaltChannel(choice.channel);
        Mix_Volume(choice.channel, mixerVolume(volume));
        Mix_Chunk* chunk = chunks_[static_cast<std::size_t>(clip.index)];
        if (Mix_PlayChannel(choice.channel, chunk, loop ? -1 : 0) < 0) {
            log::warn("[audio] cannot play clip {}: {}", clip.index, Mix_GetError());
            voices_.release(choice.channel);
            return {};
        }
        return voices_.occupy(choice.channel, clip, loop);
    }

    void stop(VoiceId voice) override {
        if (voices_.find(voice) == nullptr) return;
        Mix_HaltChannel(static_cast<int>(voice.channel));
        voices_.release(static_cast<int>(voice.channel));
    }

    void stopAll() override {
        Mix_HaltChannel(-1);
        voices_.releaseAll();
    }

    bool isPlaying(VoiceId voice) const override {
        return voices_.find(voice) != nullptr && Mix_Playing(static_cast<int>(voice.channel)) != 0;
    }

    void setVolume(VoiceId voice, float volume) override {
        if (voices_.find(voice) == nullptr) return;
        Mix_Volume(static_cast<int>(voice.channel), mixerVolume(volume));
    }

    void update(float /*dt*/) override {}  // the device thread plays on its own

    std::string_view name() const override { return "sdl_mixer"; }

  private:
    bool owns(ClipId clip) const { return clip.valid() && static_cast<std::size_t>(clip.index) < chunks_.size(); }

    ClipId keep(Mix_Chunk* chunk, const std::string& what) {
        const double seconds = frameBytes_ > 0 && deviceRate_ > 0 ? chunk->alen / frameBytes_ / deviceRate_ : 0.0;
        if (seconds <= 0.0) {
            log::warn("[audio] clip '{}' holds no samples", what);
            Mix_FreeChunk(chunk);
            return {};
        }
        chunks_.push_back(chunk);
        lengths_.push_back(static_cast<float>(seconds));
        return ClipId{static_cast<std::int32_t>(chunks_.size() - 1)};
    }

    audio_detail::VoicePool voices_;
    std::vector<Mix_Chunk*> chunks_;
    std::vector<float> lengths_;
    double frameBytes_ = 0.0;
    int deviceRate_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> openSdlMixerAudio(std::string_view forcedDriver) {
    if (gDeviceOpen) {
        log::warn("[audio] the sound device is already open");
        return nullptr;
    }
    const std::string driver(forcedDriver);
    if (!driver.empty()) {
        // Override beats an SDL_AUDIODRIVER variable that named the driver which just failed.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    }
    const bool subsystemUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The hint is only read while the subsystem starts; later attempts see the environment again.
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    const std::string label = driver.empty() ? "default" : driver;
    if (!subsystemUp) {
        log::warn("[audio] SDL audio with the {} driver failed: {}", label, SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
        log::warn("[audio] opening the mixer on the {} driver failed: {}", label, Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    log::info("[audio] sound on SDL driver '{}'", current != nullptr ? current : "?");
    return std::make_unique<SdlMixerAudio>();
}

}  // namespace rf
