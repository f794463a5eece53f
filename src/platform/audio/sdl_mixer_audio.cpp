// SDL_mixer backend: one mixer channel per voice, so one-shots of the same clip overlap.
//
// Sections: the device and its master stage | ramps (fades on a channel) | rendered clips (the
// worker thread) | the backend
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/audio/master_bus.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/voice_pool.h"
#include "platform/core/sdl_init_lock.h"
#include "platform/log/log.h"

namespace rf {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;

// SDL_mixer's channels are process-wide, so two backends would fight over them.
std::atomic<bool> gDeviceOpen{false};

// ---- the device and its master stage

struct DeviceFormat {
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    double frameBytes = 0.0;
};

DeviceFormat queryDevice() {
    DeviceFormat d;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) != 0) {
        d = {freq, channels, format, static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels)};
    }
    return d;
}

extern "C" void runMasterBus(void* bus, Uint8* stream, int len) {
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    static_cast<MasterBus*>(bus)->process({samples, static_cast<std::size_t>(len) / sizeof(std::int16_t)},
                                          kDeviceChannels);
}

// ---- ramps: a gain that moves linearly over a few milliseconds, applied to one channel's sound
// before it is mixed. The device thread reads a ramp only while it is registered on its channel, and
// the main thread changes one only after unregistering it, so the two never touch it at once.

struct Ramp {
    GainRamp gain;
    int channels = 2;
};

extern "C" void applyRamp(int /*channel*/, void* stream, int len, void* udata) {
    auto* ramp = static_cast<Ramp*>(udata);
    ramp->gain.apply({static_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / sizeof(std::int16_t)},
                     ramp->channels);
}

// ---- rendered clips

/** samples to a chunk in the device format; SDL_mixer converts rate and channels for WAV bytes */
Mix_Chunk* toChunk(const std::vector<float>& mono, int sampleRate) {
    if (mono.empty()) return nullptr;
    const std::vector<std::uint8_t> wav = audio_detail::encodeWav(mono, sampleRate, audio_detail::WavEncoding::Float32);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    return rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

/// Renders ClipRender jobs one after another on its own thread, into chunks ready to play. Loading
/// a chunk only reads the device format, so it is safe beside the device thread.
class RenderWorker {
  public:
    struct Done {
        int clip;
        std::vector<Mix_Chunk*> takes;  // empty when rendering failed
    };

    RenderWorker() : thread_([this] { run(); }) {}
    ~RenderWorker() {
        {
            std::lock_guard guard(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
        for (Done& d : done_)
            for (Mix_Chunk* c : d.takes) Mix_FreeChunk(c);
    }
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    void add(int clip, ClipRender render) {
        {
            std::lock_guard guard(mutex_);
            jobs_.push_back({clip, std::move(render)});
        }
        wake_.notify_one();
    }

    /** the clips finished since the last call */
    [[nodiscard]] std::vector<Done> collect() {
        std::lock_guard guard(mutex_);
        return std::exchange(done_, {});
    }

  private:
    struct Job {
        int clip;
        ClipRender render;
    };

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
                if (quit_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Done done{job.clip, {}};
            for (int take = 0; take < job.render.takes; ++take) {
                Mix_Chunk* chunk = toChunk(job.render.render(take), job.render.sampleRate);
                if (chunk == nullptr) {
                    log::warn("[audio] rendering clip '{}' failed", job.render.name);
                    for (Mix_Chunk* c : done.takes) Mix_FreeChunk(c);
                    done.takes.clear();
                    break;
                }
                done.takes.push_back(chunk);
            }
            std::lock_guard guard(mutex_);
            done_.push_back(std::move(done));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool quit_ = false;
    std::thread thread_;  // last, so it starts after everything it uses
};

// ---- the backend

class SdlMixerAudio final : public AudioBackend {
  public:
    SdlMixerAudio() : device_(queryDevice()), voices_(kAudioInitialChannels, kAudioMaxChannels), bus_(device_.rate) {
        gDeviceOpen = true;
        rampsWork_ = device_.format == AUDIO_S16SYS && device_.channels == kDeviceChannels;
        if (rampsWork_) {
            Mix_SetPostMix(runMasterBus, &bus_);
        } else {
            log::warn("[audio] the device plays an unexpected format; no master stage and no fades");
        }
        allocateChannels();
        // Ogg support is loaded on demand; a missing decoder only matters if an Ogg file is loaded.
        if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) log::info("[audio] no Ogg decoder: {}", Mix_GetError());
    }

    ~SdlMixerAudio() override {
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        worker_.reset();  // waits for a clip being rendered
        for (const Clip& clip : clips_)
            for (Mix_Chunk* chunk : clip.takes) Mix_FreeChunk(chunk);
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
        Mix_Chunk* chunk = toChunk(mono, sampleRate);
        if (chunk == nullptr) {
            log::warn("[audio] cannot make a clip from samples: {}", Mix_GetError());
            return {};
        }
        return keep(chunk, "<samples>");
    }

    ClipId loadClipRendered(ClipRender clip) override {
        if (!audio_detail::acceptClipRender(clip)) return {};
        if (!worker_) worker_ = std::make_unique<RenderWorker>();
        clips_.push_back({{}, static_cast<float>(clip.seconds), 0, false});
        const auto index = static_cast<int>(clips_.size() - 1);
        worker_->add(index, std::move(clip));
        return ClipId{index};
    }

    float clipLength(ClipId clip) const override {
        if (!owns(clip)) return 0.0f;
        return clips_[static_cast<std::size_t>(clip.index)].seconds;
    }

    VoiceId play(ClipId clip, float volume, bool loop) override {
        if (!owns(clip)) return {};
        collectRendered();
        const Clip& c = clips_[static_cast<std::size_t>(clip.index)];
        if (c.failed) return {};
        const auto choice = voices_.choose(clip, loop, clock_, [this](int ch) { return sounding(ch); });
        if (choice.tooManyCopies) return {};
        if (choice.channel < 0) {
            log::warn("[audio] all {} channels hold loops; not playing", voices_.size());
            return {};
        }
        if (choice.grew) allocateChannels();
        clearChannel(choice.channel);
        const VoiceId voice = voices_.occupy(choice.channel, clip, loop, clock_);
        if (c.takes.empty()) {
            // Still rendering: the voice holds its channel and starts as soon as the clip is ready.
            waiting_.push_back({voice, volume});
            return voice;
        }
        if (!start(voice, volume)) {
            voices_.release(choice.channel);
            return {};
        }
        return voice;
    }

    void stop(VoiceId voice) override {
        if (voices_.find(voice) == nullptr) return;
        const int ch = static_cast<int>(voice.channel);
        if (forgetWaiting(voice) || !rampsWork_ || Mix_Playing(ch) == 0) {
            Mix_HaltChannel(ch);
            voices_.release(ch);
            return;
        }
        // Registering takes the device lock, so the ramp is set before the device thread sees it.
        Mix_UnregisterAllEffects(ch);
        Ramp& ramp = rampFor(ch);
        ramp = {GainRamp(framesOf(kStopFadeSeconds), false), device_.channels};
        Mix_RegisterEffect(ch, applyRamp, nullptr, &ramp);
        // Halted once the fade has certainly gone through the device, a buffer or two later.
        const double bufferSeconds = static_cast<double>(kDeviceBufferFrames) / std::max(device_.rate, 1);
        Mix_ExpireChannel(ch, static_cast<int>(std::lround((kStopFadeSeconds + 3.0 * bufferSeconds) * 1000.0)));
        voices_.releaseFading(ch);
    }

    void stopAll() override {
        Mix_HaltChannel(-1);
        voices_.releaseAll();
        waiting_.clear();
    }

    bool isPlaying(VoiceId voice) const override {
        if (voices_.find(voice) == nullptr) return false;
        return isWaiting(voice) || Mix_Playing(static_cast<int>(voice.channel)) != 0;
    }

    void setVolume(VoiceId voice, float volume) override {
        if (voices_.find(voice) == nullptr) return;
        for (Waiting& w : waiting_)
            if (w.voice == voice) w.volume = volume;
        Mix_Volume(static_cast<int>(voice.channel), mixerLevel(volume));
    }

    void update(float dt) override {
        if (dt > 0.0f && std::isfinite(dt)) clock_ += dt;
        collectRendered();
    }

    std::string_view name() const override { return "sdl_mixer"; }

  private:
    struct Clip {
        std::vector<Mix_Chunk*> takes;  // empty while the worker renders it
        float seconds = 0.0f;
        std::size_t nextTake = 0;
        bool failed = false;
    };
    struct Waiting {
        VoiceId voice;
        float volume;
    };

    bool owns(ClipId clip) const { return clip.valid() && static_cast<std::size_t>(clip.index) < clips_.size(); }

    int framesOf(double seconds) const {
        return std::max(1, static_cast<int>(std::lround(seconds * std::max(device_.rate, 1))));
    }

    ClipId keep(Mix_Chunk* chunk, const std::string& what) {
        const double seconds =
            device_.frameBytes > 0 && device_.rate > 0 ? chunk->alen / device_.frameBytes / device_.rate : 0.0;
        if (seconds <= 0.0) {
            log::warn("[audio] clip '{}' holds no samples", what);
            Mix_FreeChunk(chunk);
            return {};
        }
        clips_.push_back({{chunk}, static_cast<float>(seconds), 0, false});
        return ClipId{static_cast<std::int32_t>(clips_.size() - 1)};
    }

    void allocateChannels() {
        Mix_AllocateChannels(voices_.size());
        while (ramps_.size() < static_cast<std::size_t>(voices_.size())) ramps_.push_back(std::make_unique<Ramp>());
    }

    Ramp& rampFor(int channel) { return *ramps_[static_cast<std::size_t>(channel)]; }

    bool sounding(int channel) const {
        if (Mix_Playing(channel) != 0) return true;
        const auto& slot = voices_.slot(channel);
        return slot.serial != 0 && isWaiting(VoiceId{static_cast<std::uint32_t>(channel), slot.serial});
    }

    /** makes a channel ready for a new voice: whatever fades or waits there goes */
    void clearChannel(int channel) {
        Mix_HaltChannel(channel);
        Mix_UnregisterAllEffects(channel);
        std::erase_if(waiting_,
                      [&](const Waiting& w) { return w.voice.channel == static_cast<std::uint32_t>(channel); });
    }

    bool start(VoiceId voice, float volume) {
        const auto* slot = voices_.find(voice);
        if (slot == nullptr) return false;
        const int ch = static_cast<int>(voice.channel);
        Clip& clip = clips_[static_cast<std::size_t>(slot->clip.index)];
        Mix_Chunk* chunk = clip.takes[clip.nextTake];
        clip.nextTake = (clip.nextTake + 1) % clip.takes.size();
        Mix_Volume(ch, mixerLevel(volume));
        if (slot->loop && rampsWork_) {
            Ramp& ramp = rampFor(ch);
            ramp = {GainRamp(framesOf(kLoopFadeInSeconds), true), device_.channels};
            Mix_RegisterEffect(ch, applyRamp, nullptr, &ramp);
        }
        if (Mix_PlayChannel(ch, chunk, slot->loop ? -1 : 0) < 0) {
            log::warn("[audio] cannot play clip {}: {}", slot->clip.index, Mix_GetError());
            Mix_UnregisterAllEffects(ch);
            return false;
        }
        return true;
    }

    bool isWaiting(VoiceId voice) const {
        return std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.voice == voice; });
    }

    bool forgetWaiting(VoiceId voice) {
        return std::erase_if(waiting_, [&](const Waiting& w) { return w.voice == voice; }) > 0;
    }

    /** takes in the clips the worker finished and starts the voices that waited for them */
    void collectRendered() {
        if (!worker_) return;
        for (RenderWorker::Done& done : worker_->collect()) {
            Clip& clip = clips_[static_cast<std::size_t>(done.clip)];
            clip.takes = std::move(done.takes);
            clip.failed = clip.takes.empty();
        }
        std::vector<Waiting> still;
        for (const Waiting& w : std::exchange(waiting_, {})) {
            const auto* slot = voices_.find(w.voice);
            if (slot == nullptr) continue;
            const Clip& clip = clips_[static_cast<std::size_t>(slot->clip.index)];
            if (clip.failed) {
                voices_.release(static_cast<int>(w.voice.channel));
            } else if (clip.takes.empty()) {
                still.push_back(w);
            } else if (!start(w.voice, w.volume)) {
                voices_.release(static_cast<int>(w.voice.channel));
            }
        }
        waiting_.insert(waiting_.end(), still.begin(), still.end());
    }

    DeviceFormat device_;
    audio_detail::VoicePool voices_;
    MasterBus bus_;
    bool rampsWork_ = false;
    std::vector<Clip> clips_;
    std::vector<std::unique_ptr<Ramp>> ramps_;  // one per channel; the device thread holds pointers
    std::vector<Waiting> waiting_;              // voices whose clip is still being rendered
    double clock_ = 0.0;                        // seconds of update(), for the copy limit
    std::unique_ptr<RenderWorker> worker_;      // made with the first rendered clip
};

}  // namespace

std::unique_ptr<AudioBackend> openSdlMixerAudio(std::string_view forcedDriver) {
    if (gDeviceOpen) {
        log::warn("[audio] the sound device is already open");
        return nullptr;
    }
    const std::string driver(forcedDriver);
    bool subsystemUp = false;
    {
        const std::lock_guard lock(sdlInitLock());  // the window may be starting SDL on another thread
        if (!driver.empty()) {
            // Override beats an SDL_AUDIODRIVER variable that named the driver which just failed.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        }
        subsystemUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // The hint is only read while the subsystem starts; later attempts see the environment again.
        if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    const std::string label = driver.empty() ? "default" : driver;
    // A machine without a sound card is common: the caller tells the player in one plain line, so
    // the default driver's failure is a detail for the log; a forced driver failing is not.
    const auto failed = [&driver](std::string_view what, const std::string& label, const char* why) {
        if (driver.empty()) {
            log::info("[audio] {} the {} driver failed: {}", what, label, why);
        } else {
            log::warn("[audio] {} the {} driver failed: {}", what, label, why);
        }
    };
    if (!subsystemUp) {
        failed("SDL audio with", label, SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
        failed("opening the mixer on", label, Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    log::info("[audio] sound on SDL driver '{}'", current != nullptr ? current : "?");
    return std::make_unique<SdlMixerAudio>();
}

}  // namespace rf
