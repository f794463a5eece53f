// Sections: building blocks | WAV output | the registered recipes (the game's sounds, by name)
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <numbers>
#include <system_error>

#include "platform/audio/sound_file.h"
#include "platform/log/log.h"

namespace rf::synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

float fract(double x) { return static_cast<float>(x - std::floor(x)); }

// xorshift32: cheap, and the same seed always gives the same noise, so clips are reproducible.
float nextNoise(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
}

// One sine cycle, read with linear interpolation: about -118 dB of error, and far cheaper than
// std::sin for every sample of a 40-second loop.
constexpr int kSineTableSize = 4096;

const std::array<float, kSineTableSize + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kSineTableSize + 1> t{};
        for (int i = 0; i <= kSineTableSize; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSineTableSize));
        return t;
    }();
    return table;
}

/** sin(2 pi phase) for phase in [0, 1) */
float tableSine(const std::array<float, kSineTableSize + 1>& table, double phase) {
    const double x = phase * kSineTableSize;
    const auto i = std::min(static_cast<std::size_t>(x), static_cast<std::size_t>(kSineTableSize - 1));
    const float f = static_cast<float>(x - static_cast<double>(i));
    return table[i] + f * (table[i + 1] - table[i]);
}

// The correction that turns a jump of the waveform into a band-limited step (a two-sample polynomial
// around the jump). t is the phase in cycles, dt the phase advance of one sample.
float polyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return static_cast<float>(x + x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
}

float oscillator(Wave wave, double phase, double dt, float duty, std::uint32_t& noise) {
    switch (wave) {
        case Wave::Sine:
            return tableSine(sineTable(), phase);
        // Triangle and saw are shifted to start at zero like the sine.
        case Wave::Triangle:
            return 1.0f - 4.0f * std::fabs(fract(phase + 0.25) - 0.5f);
        case Wave::Square: {
            const double d = std::clamp(static_cast<double>(duty), 0.02, 0.98);
            float v = phase < d ? 1.0f : -1.0f;
            v += polyBlep(phase, dt);                             // the rise at the start of the cycle
            v -= polyBlep(fract(phase - d + 1.0), dt);            // the fall at the duty point
            const auto mean = static_cast<float>(2.0 * d - 1.0);  // a narrow pulse is mostly low
            return (v - mean) / (1.0f + std::fabs(mean));         // centred on zero, still within [-1, 1]
        }
        case Wave::Saw: {
            const double t = fract(phase + 0.5);
            return 2.0f * static_cast<float>(t) - 1.0f - polyBlep(t, dt);
        }
        case Wave::Noise:
            return nextNoise(noise);
    }
    return 0.0f;
}

float lowPassCoefficient(float cutoffHz, int rate) {
    return 1.0f - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / static_cast<float>(rate));
}

}  // namespace

// ---- building blocks

float envelopeLevel(const Envelope& env, float t, float length) {
    if (!(t >= 0.0f) || !(t < length)) return 0.0f;
    const float sustain = std::clamp(env.sustain, 0.0f, 1.0f);
    auto held = [&](float at) {
        if (at < env.attack) return at / env.attack;
        const float intoDecay = at - std::max(env.attack, 0.0f);
        if (intoDecay < env.decay) {
            const float rest = 1.0f - intoDecay / env.decay;
            return sustain + (1.0f - sustain) * rest * rest;
        }
        return sustain;
    };
    // A note shorter than its envelope still gets half of itself to rise before it lets go.
    const float releaseStart = std::max(length - std::max(env.release, 0.0f), std::min(env.attack, 0.5f * length));
    if (t < releaseStart) return held(t);
    const float rest = 1.0f - (t - releaseStart) / (length - releaseStart);
    return held(releaseStart) * rest * rest;
}

std::vector<float> render(const Tone& tone, int rate) {
    if (rate <= 0 || !(tone.seconds > 0.0f)) return {};
    const auto count = static_cast<std::size_t>(std::lround(static_cast<double>(tone.seconds) * rate));
    std::vector<float> out(count);
    if (count == 0) return out;
    const double from = tone.startHz;
    const double to = tone.endHz > 0.0f ? tone.endHz : tone.startHz;
    const bool glide = to != from && from > 0.0 && to > 0.0;
    // An exponential glide multiplies the pitch by the same factor every sample.
    const double perSample = glide ? std::pow(to / from, 1.0 / static_cast<double>(count)) : 1.0;
    std::uint32_t noise = tone.seed != 0 ? tone.seed : 1;
    double hz = from;
    double phase = 0.0;  // in cycles; integrating the frequency keeps sweeps free of jumps
    const double invRate = 1.0 / rate;
    for (std::size_t i = 0; i < count; ++i) {
        const auto t = static_cast<float>(static_cast<double>(i) * invRate);
        const double step = hz * invRate;
        out[i] = tone.volume * envelopeLevel(tone.envelope, t, tone.seconds) *
                 oscillator(tone.wave, phase, std::min(std::fabs(step), 0.5), tone.duty, noise);
        phase += step;
        if (phase >= 1.0 || phase < 0.0) phase -= std::floor(phase);
        hz *= perSample;
    }
    return out;
}

float noteHz(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

float LowPass::process(float in, float cutoffHz, int rate) {
    state_ += lowPassCoefficient(cutoffHz, rate) * (in - state_);
    return state_;
}

void lowPass(std::span<float> samples, float cutoffHz, int rate) {
    if (samples.empty() || rate <= 0 || !(cutoffHz > 0.0f)) return;
    const float a = lowPassCoefficient(cutoffHz, rate);
    float state = 0.0f;
    for (float& s : samples) {
        state += a * (s - state);
        s = state;
    }
}

void highPass(std::span<float> samples, float cutoffHz, int rate) {
    if (samples.empty() || rate <= 0 || !(cutoffHz > 0.0f)) return;
    const float a = std::exp(static_cast<float>(-kTwoPi) * cutoffHz / static_cast<float>(rate));
    float lastIn = 0.0f;
    float state = 0.0f;
    for (float& s : samples) {
        state = a * (state + s - lastIn);
        lastIn = s;
        s = state;
    }
}

void lowPassSweep(std::span<float> samples, float fromHz, float toHz, int rate) {
    if (samples.empty() || rate <= 0 || !(fromHz > 0.0f) || !(toHz > 0.0f)) return;
    // The cutoff moves slowly against the sample rate, so its coefficient is refreshed every 16 samples.
    constexpr std::size_t kRefresh = 16;
    const double n = static_cast<double>(samples.size());
    float a = 0.0f;
    float state = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % kRefresh == 0) {
            const double cutoff = fromHz * std::pow(static_cast<double>(toHz) / fromHz, static_cast<double>(i) / n);
            a = lowPassCoefficient(static_cast<float>(cutoff), rate);
        }
        state += a * (samples[i] - state);
        samples[i] = state;
    }
}

void mixInto(std::vector<float>& dst, std::span<const float> src, float gain, double atSeconds, int rate) {
    const auto offset = static_cast<std::size_t>(std::max(0L, std::lround(atSeconds * rate)));
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] += gain * src[i];
}

float peak(std::span<const float> samples) {
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

void normalize(std::span<float> samples, float targetPeak) {
    const float p = peak(samples);
    if (!(p > 0.0f)) return;
    const float scale = targetPeak / p;
    for (float& s : samples) s *= scale;
}

void foldLoop(std::vector<float>& samples, std::size_t loopSamples) {
    if (loopSamples == 0 || samples.size() <= loopSamples) {
        samples.resize(loopSamples, 0.0f);
        return;
    }
    // A tail longer than the loop wraps more than once.
    for (std::size_t i = loopSamples; i < samples.size(); ++i) samples[i % loopSamples] += samples[i];
    samples.resize(loopSamples);
}

// ---- WAV output

bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int rate) {
    if (rate < audio_detail::kMinSampleRate || rate > audio_detail::kMaxSampleRate) {
        log::warn("[synth] not writing '{}': sample rate {} out of range", path.string(), rate);
        return false;
    }
    if (samples.size() > (UINT32_MAX - 64) / 2) {
        log::warn("[synth] not writing '{}': {} samples do not fit a WAV file", path.string(), samples.size());
        return false;
    }
    const std::vector<std::uint8_t> bytes = audio_detail::encodeWav(samples, rate, audio_detail::WavEncoding::Pcm16);
    // Written beside the target and renamed over it, so a crash never leaves half a file.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            log::warn("[synth] cannot write '{}'", temp.string());
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        log::warn("[synth] cannot move '{}' into place: {}", temp.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// ---- the registered recipes
namespace {

// The game registers its recipes once at start-up, before the mixer renders on its own thread; a
// table once published is never changed or freed, so readers need no lock.
std::atomic<const std::vector<Recipe>*>& publishedRecipes() {
    static const std::vector<Recipe> none;
    static std::atomic<const std::vector<Recipe>*> table{&none};
    return table;
}

const std::vector<Recipe>& recipes() { return *publishedRecipes().load(std::memory_order_acquire); }

const Recipe* findRecipe(std::string_view name) {
    for (const Recipe& r : recipes())
        if (r.info.name == name) return &r;
    return nullptr;
}

}  // namespace

void registerRecipes(std::span<const Recipe> table) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<const std::vector<Recipe>>> kept;
    auto copy = std::make_unique<const std::vector<Recipe>>(table.begin(), table.end());
    const std::lock_guard lock(mutex);
    publishedRecipes().store(copy.get(), std::memory_order_release);
    kept.push_back(std::move(copy));
}

std::vector<float> makeClip(std::string_view name, int rate, int take) {
    if (rate < audio_detail::kMinSampleRate || rate > audio_detail::kMaxSampleRate) {
        log::warn("[synth] sample rate {} out of range", rate);
        return {};
    }
    const Recipe* r = findRecipe(name);
    if (r == nullptr) {
        log::warn("[synth] no recipe named '{}'", name);
        return {};
    }
    if (take < 0 || take >= r->info.takes) take = 0;
    std::vector<float> out = r->make(rate, take);
    // A loop keeps its own DC filter, run before the fold; a one-shot gets one here.
    if (!r->info.loop) highPass(out, 20.0f, rate);
    out.resize(r->info.samples(rate), 0.0f);
    normalize(out, r->peak);
    return out;
}

std::vector<std::string_view> clipNames() {
    std::vector<std::string_view> names;
    for (const Recipe& r : recipes()) names.push_back(r.info.name);
    return names;
}

std::optional<ClipInfo> clipInfo(std::string_view name) {
    const Recipe* r = findRecipe(name);
    if (r == nullptr) return std::nullopt;
    return r->info;
}

std::string exportFileName(std::string_view name, int take) {
    std::string file(name);
    if (take > 0) file += "-" + std::to_string(take + 1);
    return file + ".wav";
}

std::optional<std::vector<std::filesystem::path>> exportClips(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        error = "cannot make the folder '" + dir.string() + "'" + (ec ? ": " + ec.message() : "");
        return std::nullopt;
    }
    std::vector<std::filesystem::path> written;
    for (const Recipe& r : recipes()) {
        for (int take = 0; take < r.info.takes; ++take) {
            const std::filesystem::path file = dir / exportFileName(r.info.name, take);
            if (!writeWav(file, makeClip(r.info.name, kSampleRate, take))) {
                error = "cannot write '" + file.string() + "'";
                return std::nullopt;
            }
            written.push_back(file);
        }
    }
    return written;
}

}  // namespace rf::synth
