#pragma once
// A tiny synthesiser: the game ships no sound files, it renders its clips at start-up from the
// recipes in synth.cpp. All output is mono float samples in [-1, 1].
//
// Building blocks: oscillators with pitch sweeps (render), ADSR envelopes, a one-pole low-pass,
// mixing at an offset, peak normalisation, and a 16-bit WAV writer for listening to a recipe.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace rf::synth {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// Attack, decay and release in seconds, sustain as a level. Decay and release fall on a
/// quadratic curve, which sounds closer to a struck object than a straight line.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.0f;
    float release = 0.05f;
};

/**
 * level in [0, 1] at time t of a note lasting `length` seconds. The release ends at `length`, so the
 * level reaches 0 there; a note too short for its release shortens the release, not the attack
 * (down to half the note).
 */
[[nodiscard]] float envelopeLevel(const Envelope& env, float t, float length);

struct Tone {
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 0.0f;  // 0 keeps the start pitch; otherwise the pitch glides exponentially to this
    float seconds = 0.2f;
    float volume = 1.0f;
    Envelope envelope;
    float duty = 0.5f;       // square wave only: share of the period spent high
    std::uint32_t seed = 1;  // noise only: the same seed gives the same noise
};

/** one note: the oscillator, its sweep and its envelope */
[[nodiscard]] std::vector<float> render(const Tone& tone, int rate = kSampleRate);

/** frequency of a MIDI note number (69 is A4, 440 Hz) */
[[nodiscard]] float noteHz(int midiNote);

/// One-pole low-pass that keeps its state, for filters whose cutoff moves during a sound.
class LowPass {
  public:
    [[nodiscard]] float process(float in, float cutoffHz, int rate);

  private:
    float state_ = 0.0f;
};

void lowPass(std::span<float> samples, float cutoffHz, int rate = kSampleRate);
/** low-pass whose cutoff glides exponentially from fromHz to toHz over the samples */
void lowPassSweep(std::span<float> samples, float fromHz, float toHz, int rate = kSampleRate);

/** adds src * gain into dst starting at atSeconds, growing dst as needed */
void mixInto(std::vector<float>& dst, std::span<const float> src, float gain = 1.0f, double atSeconds = 0.0,
             int rate = kSampleRate);

[[nodiscard]] float peak(std::span<const float> samples);
/** scales so the loudest sample is targetPeak; silence stays silence */
void normalize(std::span<float> samples, float targetPeak);

/** writes 16-bit PCM mono through a temporary file and a rename; false (logged) on any failure */
[[nodiscard]] bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int rate = kSampleRate);

/**
 * renders a named recipe: "click", "tick", "pop", "hit", "ding", "coin", "whoosh", "gameover",
 * "win", "music" (a seamless loop), "gift", "fail", "zap", "bubble", "shimmer", "shield", "slide",
 * "blast", "ticktock" (the continue countdown). Unknown names give an empty vector (logged).
 */
[[nodiscard]] std::vector<float> makeClip(std::string_view name, int rate = kSampleRate);
/** every recipe name makeClip knows */
[[nodiscard]] std::vector<std::string_view> clipNames();

}  // namespace rf::synth
