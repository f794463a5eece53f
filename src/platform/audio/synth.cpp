// Sections: building blocks | WAV output | recipes (one function each, listed in kRecipes)
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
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

float oscillator(Wave wave, double phase, float duty, std::uint32_t& noise) {
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        // Triangle and saw are shifted to start at zero like the sine.
        case Wave::Triangle:
            return 1.0f - 4.0f * std::fabs(fract(phase + 0.25) - 0.5f);
        case Wave::Square:
            return fract(phase) < duty ? 1.0f : -1.0f;
        case Wave::Saw:
            return 2.0f * fract(phase + 0.5) - 1.0f;
        case Wave::Noise:
            return nextNoise(noise);
    }
    return 0.0f;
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
    const double from = tone.startHz;
    const double to = tone.endHz > 0.0f ? tone.endHz : tone.startHz;
    const bool glide = to != from && from > 0.0 && to > 0.0;
    std::uint32_t noise = tone.seed != 0 ? tone.seed : 1;
    double phase = 0.0;  // in cycles; integrating the frequency keeps sweeps free of jumps
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count);
        const float t = static_cast<float>(static_cast<double>(i) / rate);
        out[i] = tone.volume * envelopeLevel(tone.envelope, t, tone.seconds) *
                 oscillator(tone.wave, phase, tone.duty, noise);
        const double hz = glide ? from * std::pow(to / from, x) : from;
        phase += hz / rate;
        phase -= std::floor(phase);
    }
    return out;
}

float noteHz(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

float LowPass::process(float in, float cutoffHz, int rate) {
    const float a = 1.0f - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / static_cast<float>(rate));
    state_ += a * (in - state_);
    return state_;
}

void lowPass(std::span<float> samples, float cutoffHz, int rate) { lowPassSweep(samples, cutoffHz, cutoffHz, rate); }

void lowPassSweep(std::span<float> samples, float fromHz, float toHz, int rate) {
    if (samples.empty() || rate <= 0 || !(fromHz > 0.0f) || !(toHz > 0.0f)) return;
    LowPass filter;
    const float n = static_cast<float>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float cutoff = fromHz * std::pow(toHz / fromHz, static_cast<float>(i) / n);
        samples[i] = filter.process(samples[i], cutoff, rate);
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

// ---- recipes
namespace {

Envelope pluck(float decay, float release = 0.01f) { return Envelope{0.002f, decay, 0.0f, release}; }

std::vector<float> makeClick(int rate) {
    std::vector<float> out = render({Wave::Triangle, 1800.0f, 900.0f, 0.035f, 1.0f, pluck(0.03f, 0.004f)}, rate);
    std::vector<float> snap = render({Wave::Noise, 0.0f, 0.0f, 0.012f, 0.3f, pluck(0.01f, 0.002f)}, rate);
    lowPass(snap, 4000.0f, rate);
    mixInto(out, snap, 1.0f, 0.0, rate);
    return out;
}

std::vector<float> makeTick(int rate) {
    std::vector<float> out = render({Wave::Sine, 2000.0f, 1600.0f, 0.05f, 1.0f, pluck(0.04f, 0.008f)}, rate);
    mixInto(out, render({Wave::Sine, 4000.0f, 3200.0f, 0.03f, 0.2f, pluck(0.02f, 0.006f)}, rate), 1.0f, 0.0, rate);
    return out;
}

std::vector<float> makePop(int rate) {
    std::vector<float> out = render({Wave::Sine, 520.0f, 140.0f, 0.14f, 1.0f, pluck(0.12f, 0.02f)}, rate);
    std::vector<float> burst = render({Wave::Noise, 0.0f, 0.0f, 0.03f, 0.35f, pluck(0.025f, 0.005f), 0.5f, 7}, rate);
    lowPass(burst, 2500.0f, rate);
    mixInto(out, burst, 1.0f, 0.0, rate);
    return out;
}

std::vector<float> makeHit(int rate) {
    std::vector<float> out = render({Wave::Triangle, 330.0f, 220.0f, 0.08f, 1.0f, pluck(0.07f)}, rate);
    mixInto(out, render({Wave::Sine, 660.0f, 440.0f, 0.05f, 0.3f, pluck(0.04f)}, rate), 1.0f, 0.0, rate);
    lowPass(out, 3000.0f, rate);
    return out;
}

std::vector<float> makeDing(int rate) {
    const float f = noteHz(91);  // G6
    std::vector<float> out = render({Wave::Sine, f, 0.0f, 0.6f, 1.0f, pluck(0.55f, 0.05f)}, rate);
    mixInto(out, render({Wave::Sine, 2.0f * f, 0.0f, 0.35f, 0.25f, pluck(0.3f, 0.05f)}, rate), 1.0f, 0.0, rate);
    mixInto(out, render({Wave::Sine, 3.0f * f, 0.0f, 0.15f, 0.08f, pluck(0.12f, 0.03f)}, rate), 1.0f, 0.0, rate);
    return out;
}

std::vector<float> makeCoin(int rate) {
    std::vector<float> out =
        render({Wave::Square, noteHz(83), 0.0f, 0.09f, 0.7f, Envelope{0.002f, 0.02f, 0.6f, 0.02f}, 0.25f}, rate);
    mixInto(out, render({Wave::Square, noteHz(88), 0.0f, 0.45f, 0.7f, pluck(0.4f, 0.05f), 0.25f}, rate), 1.0f, 0.08,
            rate);
    // Two passes take the buzz off the square's edges while keeping it bright.
    lowPass(out, 4000.0f, rate);
    lowPass(out, 4000.0f, rate);
    return out;
}

std::vector<float> makeWhoosh(int rate) {
    std::vector<float> out =
        render({Wave::Noise, 0.0f, 0.0f, 0.5f, 1.0f, Envelope{0.22f, 0.0f, 1.0f, 0.28f}, 0.5f, 3}, rate);
    // The cutoff rises and falls with the loudness: air rushing past, then gone.
    LowPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(out.size());
        const float cutoff = 300.0f + 2300.0f * std::sin(static_cast<float>(std::numbers::pi) * x);
        out[i] = filter.process(out[i], cutoff, rate);
    }
    return out;
}

std::vector<float> makeGameOver(int rate) {
    std::vector<float> out;
    const std::array<int, 3> steps{67, 64, 60};  // G4 E4 C4, falling
    double at = 0.0;
    for (int note : steps) {
        mixInto(out,
                render({Wave::Triangle, noteHz(note), 0.0f, 0.26f, 0.9f, Envelope{0.01f, 0.1f, 0.6f, 0.08f}}, rate),
                1.0f, at, rate);
        at += 0.3;
    }
    // A last long note sagging down a fourth.
    mixInto(out, render({Wave::Triangle, noteHz(57), noteHz(52), 0.9f, 1.0f, Envelope{0.01f, 0.2f, 0.7f, 0.5f}}, rate),
            1.0f, at, rate);
    lowPass(out, 2500.0f, rate);
    return out;
}

std::vector<float> makeWin(int rate) {
    std::vector<float> out;
    const std::array<int, 4> steps{72, 76, 79, 84};  // C5 E5 G5 C6, rising
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        const float len = last ? 0.65f : 0.14f;
        const float f = noteHz(steps[i]);
        const double at = 0.11 * static_cast<double>(i);
        mixInto(out, render({Wave::Sine, f, 0.0f, len, 0.8f, pluck(len * 0.9f, len * 0.1f)}, rate), 1.0f, at, rate);
        mixInto(out, render({Wave::Triangle, f, 0.0f, len, 0.25f, pluck(len * 0.6f, len * 0.1f)}, rate), 1.0f, at,
                rate);
    }
    return out;
}

// A calm four-bar loop: pad chords, a plucked arpeggio and a soft bass. Every note ends inside the
// loop and the first one starts from silence, so the seam needs no crossfade.
std::vector<float> makeMusic(int rate) {
    constexpr double kBar = 3.0;  // 80 beats a minute, four beats a bar
    constexpr int kBars = 4;
    constexpr double kStep = kBar / 8.0;  // eighth notes
    struct Bar {
        int bass;
        std::array<int, 4> pad;
        std::array<int, 8> arp;
    };
    static constexpr std::array<Bar, kBars> kSong{{
        {48, {60, 64, 67, 71}, {72, 76, 79, 83, 84, 83, 79, 76}},  // Cmaj7
        {45, {57, 60, 64, 67}, {69, 72, 76, 79, 81, 79, 76, 72}},  // Am7
        {41, {53, 57, 60, 64}, {65, 69, 72, 76, 77, 76, 72, 69}},  // Fmaj7
        {43, {55, 59, 62, 64}, {67, 71, 74, 79, 81, 79, 74, 71}},  // G6
    }};
    const auto total = static_cast<std::size_t>(std::lround(kBar * kBars * rate));
    std::vector<float> out(total, 0.0f);
    for (int b = 0; b < kBars; ++b) {
        const Bar& bar = kSong[static_cast<std::size_t>(b)];
        const double start = kBar * b;
        // Pads overlap into the next bar, except the last, which fades out right at the loop end.
        const float padLength = b + 1 < kBars ? static_cast<float>(kBar + 0.6) : static_cast<float>(kBar);
        const Envelope padEnv{0.8f, 0.0f, 1.0f, 1.0f};
        for (int note : bar.pad) {
            const float f = noteHz(note);
            mixInto(out, render({Wave::Sine, f, 0.0f, padLength, 0.12f, padEnv}, rate), 1.0f, start, rate);
            mixInto(out, render({Wave::Sine, f * 1.004f, 0.0f, padLength, 0.08f, padEnv}, rate), 1.0f, start, rate);
        }
        mixInto(out, render({Wave::Sine, noteHz(bar.bass), 0.0f, 2.9f, 0.35f, Envelope{0.05f, 0.8f, 0.6f, 0.4f}}, rate),
                1.0f, start, rate);
        for (std::size_t i = 0; i < bar.arp.size(); ++i) {
            const float f = noteHz(bar.arp[i]);
            const double at = start + kStep * static_cast<double>(i);
            mixInto(out, render({Wave::Sine, f, 0.0f, 0.36f, 0.22f, pluck(0.33f, 0.03f)}, rate), 1.0f, at, rate);
            mixInto(out, render({Wave::Triangle, f, 0.0f, 0.2f, 0.05f, pluck(0.18f, 0.02f)}, rate), 1.0f, at, rate);
        }
    }
    out.resize(total);  // rounding of note starts must not lengthen the loop
    lowPass(out, 3000.0f, rate);
    return out;
}

// ---- the game-event sounds added for the audio centre

// A bell: the fundamental and two inharmonic partials, each fading faster than the one below.
void addBell(std::vector<float>& out, float hz, float seconds, float volume, double at, int rate) {
    mixInto(out, render({Wave::Sine, hz, 0.0f, seconds, volume, pluck(seconds * 0.9f, seconds * 0.1f)}, rate), 1.0f, at,
            rate);
    mixInto(out,
            render({Wave::Sine, hz * 2.76f, 0.0f, seconds * 0.5f, volume * 0.18f, pluck(seconds * 0.45f, 0.02f)}, rate),
            1.0f, at, rate);
    mixInto(out,
            render({Wave::Sine, hz * 5.4f, 0.0f, seconds * 0.2f, volume * 0.06f, pluck(seconds * 0.18f, 0.01f)}, rate),
            1.0f, at, rate);
}

// Collecting a gift: a quick upward run of bells on a major pentatonic, the last one left to ring.
std::vector<float> makeGift(int rate) {
    std::vector<float> out;
    const std::array<int, 5> steps{84, 86, 88, 91, 96};  // C6 D6 E6 G6 C7
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        addBell(out, noteHz(steps[i]), last ? 0.7f : 0.25f, last ? 0.9f : 0.6f, 0.06 * static_cast<double>(i), rate);
    }
    return out;
}

// A failed challenge: a muted two-note sigh, the second note sagging, darker as it fades.
std::vector<float> makeFail(int rate) {
    std::vector<float> out =
        render({Wave::Saw, noteHz(63), 0.0f, 0.3f, 0.8f, Envelope{0.02f, 0.12f, 0.6f, 0.08f}}, rate);
    mixInto(out, render({Wave::Saw, noteHz(62), noteHz(57), 0.85f, 0.9f, Envelope{0.02f, 0.25f, 0.6f, 0.45f}}, rate),
            1.0f, 0.32, rate);
    lowPassSweep(out, 1500.0f, 450.0f, rate);
    lowPass(out, 2000.0f, rate);
    return out;
}

// A line pick-up: a bright falling sweep with a sub-octave under it, like a beam crossing the board.
std::vector<float> makeZap(int rate) {
    std::vector<float> out =
        render({Wave::Square, 1900.0f, 320.0f, 0.22f, 0.5f, Envelope{0.002f, 0.18f, 0.0f, 0.03f}, 0.5f}, rate);
    mixInto(out, render({Wave::Sine, 950.0f, 160.0f, 0.22f, 0.7f, Envelope{0.002f, 0.18f, 0.0f, 0.03f}}, rate), 1.0f,
            0.0, rate);
    lowPass(out, 5000.0f, rate);
    lowPass(out, 5000.0f, rate);
    return out;
}

// An extra ball: two rising blips, the second higher, as if one ball became two.
std::vector<float> makeBubble(int rate) {
    std::vector<float> out =
        render({Wave::Sine, 320.0f, 1100.0f, 0.11f, 1.0f, Envelope{0.004f, 0.09f, 0.0f, 0.02f}}, rate);
    mixInto(out, render({Wave::Sine, 640.0f, 1800.0f, 0.1f, 0.8f, Envelope{0.004f, 0.08f, 0.0f, 0.02f}}, rate), 1.0f,
            0.085, rate);
    mixInto(out, render({Wave::Triangle, 640.0f, 1800.0f, 0.1f, 0.15f, pluck(0.08f, 0.02f)}, rate), 1.0f, 0.085, rate);
    return out;
}

// A mirror: one glassy note splitting into two that glide apart, with a shimmer on both.
std::vector<float> makeShimmer(int rate) {
    constexpr float kStart = 1046.5f;  // C6
    const Envelope env{0.01f, 0.3f, 0.3f, 0.15f};
    std::vector<float> out = render({Wave::Sine, kStart, kStart * 1.5f, 0.45f, 0.6f, env}, rate);
    mixInto(out, render({Wave::Sine, kStart, kStart / 1.5f, 0.45f, 0.6f, env}, rate), 1.0f, 0.0, rate);
    mixInto(out, render({Wave::Triangle, kStart * 2.0f, kStart * 3.0f, 0.3f, 0.08f, pluck(0.28f, 0.02f)}, rate), 1.0f,
            0.0, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] *= static_cast<float>(0.75 + 0.25 * std::cos(kTwoPi * 13.0 * t));  // starts at full level
    }
    return out;
}

// A guard: a warm swell that rises an octave as the filter opens, a shield switching on.
std::vector<float> makeShield(int rate) {
    const Envelope env{0.04f, 0.2f, 0.7f, 0.18f};
    std::vector<float> out = render({Wave::Saw, 110.0f, 220.0f, 0.5f, 0.7f, env}, rate);
    mixInto(out, render({Wave::Saw, 110.5f * 1.5f, 330.0f, 0.5f, 0.35f, env}, rate), 1.0f, 0.0, rate);
    lowPassSweep(out, 250.0f, 2600.0f, rate);
    mixInto(out, render({Wave::Sine, 440.0f, 880.0f, 0.5f, 0.3f, env}, rate), 1.0f, 0.0, rate);
    lowPass(out, 4000.0f, rate);
    return out;
}

// A new row: a soft low knock and a short breath of air as the board moves down.
std::vector<float> makeSlide(int rate) {
    std::vector<float> out = render({Wave::Sine, 170.0f, 85.0f, 0.25f, 1.0f, pluck(0.22f, 0.03f)}, rate);
    std::vector<float> air =
        render({Wave::Noise, 0.0f, 0.0f, 0.55f, 0.5f, Envelope{0.12f, 0.0f, 1.0f, 0.4f}, 0.5f, 11}, rate);
    lowPassSweep(air, 900.0f, 250.0f, rate);
    mixInto(out, air, 1.0f, 0.02, rate);
    return out;
}

// A paid clearing action: a crack of noise with a deep boom under it and a bright sparkle on top.
std::vector<float> makeBlast(int rate) {
    std::vector<float> out = render({Wave::Noise, 0.0f, 0.0f, 0.7f, 0.8f, pluck(0.6f, 0.08f), 0.5f, 5}, rate);
    lowPassSweep(out, 5000.0f, 180.0f, rate);
    mixInto(out, render({Wave::Sine, 130.0f, 38.0f, 0.6f, 1.0f, Envelope{0.003f, 0.5f, 0.0f, 0.08f}}, rate), 1.0f, 0.0,
            rate);
    addBell(out, noteHz(96), 0.45f, 0.3f, 0.05, rate);
    addBell(out, noteHz(103), 0.35f, 0.2f, 0.12, rate);
    return out;
}

// The continue countdown: a wood-block tick and a lower tock, twice for each of the five counts the
// window shows (1.33 s of game time at a quarter speed is 5.33 s of sound).
std::vector<float> makeTickTock(int rate) {
    constexpr int kBeats = 10;
    constexpr double kBeat = 16.0 / 30.0;
    std::vector<float> out(static_cast<std::size_t>(std::lround(kBeats * kBeat * rate)), 0.0f);
    for (int i = 0; i < kBeats; ++i) {
        const float hz = i % 2 == 0 ? 1250.0f : 880.0f;
        const double at = kBeat * i;
        mixInto(out, render({Wave::Sine, hz * 1.06f, hz, 0.12f, 1.0f, pluck(0.11f, 0.01f)}, rate), 1.0f, at, rate);
        mixInto(out, render({Wave::Sine, hz * 2.7f, 0.0f, 0.05f, 0.25f, pluck(0.045f, 0.005f)}, rate), 1.0f, at, rate);
        std::vector<float> knock = render(
            {Wave::Noise, 0.0f, 0.0f, 0.015f, 0.4f, pluck(0.012f, 0.003f), 0.5f, static_cast<std::uint32_t>(17 + i)},
            rate);
        lowPass(knock, 3000.0f, rate);
        mixInto(out, knock, 1.0f, at, rate);
    }
    return out;
}

struct Recipe {
    std::string_view name;
    float peak;  // loudest sample after normalising; sets how the clips balance against each other
    std::vector<float> (*make)(int rate);
};

// To add a sound: write a make function above and list it here.
constexpr std::array kRecipes{
    Recipe{"click", 0.6f, makeClick},       Recipe{"tick", 0.5f, makeTick},
    Recipe{"pop", 0.8f, makePop},           Recipe{"hit", 0.7f, makeHit},
    Recipe{"ding", 0.7f, makeDing},         Recipe{"coin", 0.6f, makeCoin},
    Recipe{"whoosh", 0.6f, makeWhoosh},     Recipe{"gameover", 0.7f, makeGameOver},
    Recipe{"win", 0.7f, makeWin},           Recipe{"music", 0.5f, makeMusic},
    Recipe{"gift", 0.7f, makeGift},         Recipe{"fail", 0.7f, makeFail},
    Recipe{"zap", 0.55f, makeZap},          Recipe{"bubble", 0.6f, makeBubble},
    Recipe{"shimmer", 0.55f, makeShimmer},  Recipe{"shield", 0.6f, makeShield},
    Recipe{"slide", 0.6f, makeSlide},       Recipe{"blast", 0.8f, makeBlast},
    Recipe{"ticktock", 0.6f, makeTickTock},
};

}  // namespace

std::vector<float> makeClip(std::string_view name, int rate) {
    if (rate < audio_detail::kMinSampleRate || rate > audio_detail::kMaxSampleRate) {
        log::warn("[synth] sample rate {} out of range", rate);
        return {};
    }
    for (const Recipe& r : kRecipes) {
        if (r.name != name) continue;
        std::vector<float> out = r.make(rate);
        normalize(out, r.peak);
        return out;
    }
    log::warn("[synth] no recipe named '{}'", name);
    return {};
}

std::vector<std::string_view> clipNames() {
    std::vector<std::string_view> names;
    for (const Recipe& r : kRecipes) names.push_back(r.name);
    return names;
}

}  // namespace rf::synth
