#pragma once
// A tiny synthesiser: the game ships no sound files, it renders its clips from recipes it
// registers at start-up (a recipe: a function that builds the sound from the blocks below). All
// output is mono float samples in [-1, 1].
//
// Building blocks: band-limited oscillators with pitch sweeps (render), ADSR envelopes, one-pole
// low- and high-pass filters, mixing at an offset, peak normalisation, folding a loop's tail onto its
// start, and a 16-bit WAV writer for listening to a recipe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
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
    float duty = 0.5f;       // square wave only: share of the period spent high (the mean stays at zero)
    std::uint32_t seed = 1;  // noise only: the same seed gives the same noise
};

/**
 * one note: the oscillator, its sweep and its envelope. Square and saw are band-limited (their
 * edges are smoothed over one sample, so high notes do not fold back as inharmonic whistles).
 */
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
/** one-pole high-pass: takes off DC and rumble below the cutoff */
void highPass(std::span<float> samples, float cutoffHz, int rate = kSampleRate);
/** low-pass whose cutoff glides exponentially from fromHz to toHz over the samples */
void lowPassSweep(std::span<float> samples, float fromHz, float toHz, int rate = kSampleRate);

/** adds src * gain into dst starting at atSeconds, growing dst as needed */
void mixInto(std::vector<float>& dst, std::span<const float> src, float gain = 1.0f, double atSeconds = 0.0,
             int rate = kSampleRate);

[[nodiscard]] float peak(std::span<const float> samples);
/** scales so the loudest sample is targetPeak; silence stays silence */
void normalize(std::span<float> samples, float targetPeak);
/**
 * makes a seamless loop of loopSamples out of a longer rendering: whatever rings past the loop's end
 * is added onto its start, as it would sound when the loop plays again, then the rest is cut off
 */
void foldLoop(std::vector<float>& samples, std::size_t loopSamples);

/** writes 16-bit PCM mono through a temporary file and a rename; false (logged) on any failure */
[[nodiscard]] bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int rate = kSampleRate);

/// What is known about a recipe without rendering it.
struct ClipInfo {
    std::string_view name;
    float seconds = 0.0f;  // every take is exactly this long
    int takes = 1;         // variations of the sound (e.g. pitches) that playback rotates through
    bool loop = false;     // a loop has no silent edges: its end runs on into its start

    /** how many samples every take has at `rate` */
    [[nodiscard]] std::size_t samples(int rate) const {
        return static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * rate));
    }
};

/// A named sound: how long it is and how to make it.
struct Recipe {
    ClipInfo info;
    float peak = 1.0f;  // loudest sample after normalising; sets how the clips balance against each other
    std::vector<float> (*make)(int rate, int take) = nullptr;
};

/// The recipes makeClip knows, copied; a second call replaces them. Their names must outlive every
/// use (string literals). Register before anything renders.
void registerRecipes(std::span<const Recipe> recipes);

/**
 * renders a registered recipe: its take, cut or padded to the recipe's length, high-passed (a
 * one-shot) and normalised to its peak. Unknown names give an empty vector (logged); a take past
 * the recipe's count gives take 0.
 */
[[nodiscard]] std::vector<float> makeClip(std::string_view name, int rate = kSampleRate, int take = 0);
/** every recipe name makeClip knows */
[[nodiscard]] std::vector<std::string_view> clipNames();
/** length, takes and loop flag of a recipe; nullopt for an unknown name */
[[nodiscard]] std::optional<ClipInfo> clipInfo(std::string_view name);

/** the file a take of a recipe is exported to: "hit.wav", then "hit-2.wav", "hit-3.wav" */
[[nodiscard]] std::string exportFileName(std::string_view name, int take);
/**
 * writes every take of every recipe into `dir` (made if missing) as 16-bit WAV; the paths written,
 * or nullopt with `error` set (and nothing more written) on the first failure
 */
[[nodiscard]] std::optional<std::vector<std::filesystem::path>> exportClips(const std::filesystem::path& dir,
                                                                            std::string& error);

}  // namespace rf::synth
