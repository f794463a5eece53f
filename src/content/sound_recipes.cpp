// Sections: shared pieces | one make function per sound | the table the synthesiser gets
#include "content/sound_recipes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "platform/audio/synth.h"

namespace rowfall {

namespace sound_recipes {

using namespace rf::synth;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Every effect starts after this much silence and ends at least as long before its end, so a voice
// never starts or stops on a non-zero sample, whatever the mixer does at its edges.
constexpr double kLead = 0.0025;

Envelope pluck(float decay, float release = 0.01f) { return Envelope{0.002f, decay, 0.0f, release}; }

/// Adds a tone at `at` seconds after the lead-in.
void add(std::vector<float>& out, const Tone& tone, double at, int rate) {
    mixInto(out, render(tone, rate), 1.0f, kLead + at, rate);
}
void add(std::vector<float>& out, std::span<const float> part, double at, int rate) {
    mixInto(out, part, 1.0f, kLead + at, rate);
}

/// A short grain of noise between two cutoffs: clicks, grit and air.
std::vector<float> noiseBand(float seconds, float volume, Envelope env, std::uint32_t seed, float lowHz, float highHz,
                             int rate) {
    std::vector<float> n = render({Wave::Noise, 0.0f, 0.0f, seconds, volume, env, 0.5f, seed}, rate);
    highPass(n, lowHz, rate);
    highPass(n, lowHz, rate);
    lowPass(n, highHz, rate);
    return n;
}

std::vector<float> makeClick(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Triangle, 1800.0f, 900.0f, 0.035f, 1.0f, pluck(0.03f, 0.004f)}, 0.0, rate);
    std::vector<float> snap = render({Wave::Noise, 0.0f, 0.0f, 0.012f, 0.3f, pluck(0.01f, 0.002f)}, rate);
    lowPass(snap, 4000.0f, rate);
    add(out, snap, 0.0, rate);
    return out;
}

std::vector<float> makeTick(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Sine, 2000.0f, 1600.0f, 0.05f, 1.0f, pluck(0.04f, 0.008f)}, 0.0, rate);
    add(out, {Wave::Sine, 4000.0f, 3200.0f, 0.03f, 0.2f, pluck(0.02f, 0.006f)}, 0.0, rate);
    return out;
}

// A brick breaking: a bright upward chirp over a crackle of grit, then a short glassy ring. It rises
// where the hit falls, so the two never blur into one.
std::vector<float> makePop(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Sine, 1150.0f, 2500.0f, 0.06f, 0.8f, pluck(0.055f, 0.01f)}, 0.0, rate);
    add(out, {Wave::Triangle, 2300.0f, 5000.0f, 0.04f, 0.2f, pluck(0.035f, 0.006f)}, 0.0, rate);
    const std::array<double, 3> grainAt{0.0, 0.016, 0.035};
    const std::array<float, 3> grainLevel{0.7f, 0.5f, 0.32f};
    for (std::size_t g = 0; g < grainAt.size(); ++g) {
        add(out,
            noiseBand(0.02f, grainLevel[g], pluck(0.016f, 0.004f), static_cast<std::uint32_t>(7 + g), 1800.0f, 9000.0f,
                      rate),
            grainAt[g], rate);
    }
    add(out, {Wave::Sine, noteHz(100), 0.0f, 0.16f, 0.22f, pluck(0.15f, 0.01f)}, 0.02, rate);  // E7
    return out;
}

// A ball knocking on a brick: a short woody tone that drops a little, a click at the contact and a
// higher partial that carries on small speakers. The takes are two semitones apart, so a run of
// hits never stacks up in phase.
std::vector<float> makeHit(int rate, int take) {
    static constexpr std::array<float, 3> kPitch{1.0f, 1.1225f, 0.8909f};
    const float p = kPitch[static_cast<std::size_t>(take) % kPitch.size()];
    std::vector<float> out;
    add(out, {Wave::Sine, 880.0f * p, 640.0f * p, 0.075f, 1.0f, pluck(0.065f, 0.008f)}, 0.0, rate);
    add(out, {Wave::Triangle, 330.0f * p, 250.0f * p, 0.06f, 0.35f, pluck(0.05f, 0.008f)}, 0.0, rate);
    add(out, {Wave::Sine, 2376.0f * p, 1890.0f * p, 0.03f, 0.3f, pluck(0.025f, 0.004f)}, 0.0, rate);
    add(out, noiseBand(0.006f, 0.6f, pluck(0.004f, 0.0015f), 21, 2000.0f, 8000.0f, rate), 0.0, rate);
    return out;
}

std::vector<float> makeDing(int rate, int) {
    const float f = noteHz(91);  // G6
    std::vector<float> out;
    add(out, {Wave::Sine, f, 0.0f, 0.6f, 1.0f, pluck(0.55f, 0.05f)}, 0.0, rate);
    add(out, {Wave::Sine, 2.0f * f, 0.0f, 0.35f, 0.25f, pluck(0.3f, 0.05f)}, 0.0, rate);
    add(out, {Wave::Sine, 3.0f * f, 0.0f, 0.15f, 0.08f, pluck(0.12f, 0.03f)}, 0.0, rate);
    return out;
}

std::vector<float> makeCoin(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Square, noteHz(83), 0.0f, 0.09f, 0.7f, Envelope{0.002f, 0.02f, 0.6f, 0.02f}, 0.25f}, 0.0, rate);
    add(out, {Wave::Square, noteHz(88), 0.0f, 0.45f, 0.7f, pluck(0.4f, 0.05f), 0.25f}, 0.08, rate);
    // Two passes take the buzz off the square's edges while keeping it bright.
    lowPass(out, 4000.0f, rate);
    lowPass(out, 4000.0f, rate);
    return out;
}

// A volley leaving: a burst of air that starts at once and rushes away, its brightness falling.
std::vector<float> makeWhoosh(int rate, int) {
    std::vector<float> air =
        render({Wave::Noise, 0.0f, 0.0f, 0.38f, 1.0f, Envelope{0.006f, 0.3f, 0.15f, 0.07f}, 0.5f, 3}, rate);
    lowPassSweep(air, 6000.0f, 700.0f, rate);
    highPass(air, 350.0f, rate);
    std::vector<float> out;
    add(out, air, 0.0, rate);
    return out;
}

std::vector<float> makeGameOver(int rate, int) {
    std::vector<float> out;
    // Triangle for the body, a saw and an octave above for the edge that small speakers can play.
    auto note = [&](float fromHz, float toHz, float seconds, float volume, Envelope env, double at) {
        add(out, {Wave::Triangle, fromHz, toHz, seconds, 0.45f * volume, env}, at, rate);
        add(out, {Wave::Saw, fromHz, toHz, seconds, 0.45f * volume, env}, at, rate);
        add(out, {Wave::Sine, 2.0f * fromHz, 2.0f * toHz, seconds, 0.35f * volume, env}, at, rate);
    };
    const std::array<int, 3> steps{67, 64, 60};  // G4 E4 C4, falling
    double at = 0.0;
    for (int n : steps) {
        note(noteHz(n), 0.0f, 0.26f, 0.9f, Envelope{0.01f, 0.1f, 0.6f, 0.08f}, at);
        at += 0.3;
    }
    // A last long note sagging down a fourth.
    note(noteHz(57), noteHz(52), 0.9f, 1.0f, Envelope{0.01f, 0.2f, 0.7f, 0.5f}, at);
    lowPass(out, 4000.0f, rate);
    // Its lowest notes are below what small speakers play; thinning them lets the edge carry the tune.
    highPass(out, 300.0f, rate);
    highPass(out, 300.0f, rate);
    return out;
}

std::vector<float> makeWin(int rate, int) {
    std::vector<float> out;
    const std::array<int, 4> steps{72, 76, 79, 84};  // C5 E5 G5 C6, rising
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        const float len = last ? 0.65f : 0.14f;
        const float f = noteHz(steps[i]);
        const double at = 0.11 * static_cast<double>(i);
        add(out, {Wave::Sine, f, 0.0f, len, 0.8f, pluck(len * 0.9f, len * 0.1f)}, at, rate);
        add(out, {Wave::Triangle, f, 0.0f, len, 0.25f, pluck(len * 0.6f, len * 0.1f)}, at, rate);
    }
    return out;
}

// A new best: a bright run up two octaves that lands on a held chord, with a sparkle of high
// pings over it. Brighter and longer than the daily win, so the two never sound alike.
std::vector<float> makeNewBest(int rate, int) {
    std::vector<float> out;
    const std::array<int, 6> run{72, 76, 79, 84, 88, 91};  // C5 E5 G5 C6 E6 G6
    for (std::size_t i = 0; i < run.size(); ++i) {
        const float f = noteHz(run[i]);
        const double at = 0.075 * static_cast<double>(i);
        add(out, {Wave::Triangle, f, 0.0f, 0.16f, 0.55f, pluck(0.14f, 0.02f)}, at, rate);
        add(out, {Wave::Sine, 2.0f * f, 0.0f, 0.1f, 0.15f, pluck(0.09f, 0.01f)}, at, rate);
    }
    const double chordAt = 0.075 * static_cast<double>(run.size());
    for (int n : {84, 88, 91, 96}) {  // C6 E6 G6 C7, held
        add(out, {Wave::Sine, noteHz(n), 0.0f, 0.8f, 0.32f, Envelope{0.01f, 0.15f, 0.6f, 0.45f}}, chordAt, rate);
        add(out, {Wave::Triangle, noteHz(n), 0.0f, 0.8f, 0.1f, Envelope{0.01f, 0.15f, 0.5f, 0.45f}}, chordAt, rate);
    }
    const std::array<int, 4> sparkle{103, 100, 108, 105};
    for (std::size_t i = 0; i < sparkle.size(); ++i) {
        add(out, {Wave::Sine, noteHz(sparkle[i]), 0.0f, 0.08f, 0.12f, pluck(0.07f, 0.01f)},
            chordAt + 0.09 * static_cast<double>(i + 1), rate);
    }
    lowPass(out, 9000.0f, rate);
    return out;
}

// A bell: the fundamental and two inharmonic partials, each fading faster than the one below.
void addBell(std::vector<float>& out, float hz, float seconds, float volume, double at, int rate) {
    add(out, {Wave::Sine, hz, 0.0f, seconds, volume, pluck(seconds * 0.9f, seconds * 0.1f)}, at, rate);
    add(out, {Wave::Sine, hz * 2.76f, 0.0f, seconds * 0.5f, volume * 0.18f, pluck(seconds * 0.45f, 0.02f)}, at, rate);
    add(out, {Wave::Sine, hz * 5.4f, 0.0f, seconds * 0.2f, volume * 0.06f, pluck(seconds * 0.18f, 0.01f)}, at, rate);
}

// A held chord of sines, each doubled a little sharp for warmth, under one envelope. Each sine is a
// unit vector turned by a fixed angle every sample: two multiplies instead of a lookup per sample.
void addPad(std::vector<float>& out, std::span<const int> notes, double at, float seconds, float volume,
            const Envelope& env, int rate) {
    const auto first = static_cast<std::size_t>(std::lround(at * rate));
    const auto count = static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * rate));
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    struct Rotor {
        double c, s;    // the turn of one sample
        double x, y;    // the current position; y is the output
        double weight;  // the sharp double is quieter
    };
    std::vector<Rotor> rotors;
    for (int n : notes) {
        for (const auto& [detune, weight] : {std::pair{1.0, 0.6}, std::pair{1.004, 0.4}}) {
            const double w = kTwoPi * noteHz(n) * detune / rate;
            rotors.push_back({std::cos(w), std::sin(w), 1.0, 0.0, weight});
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0;
        for (Rotor& r : rotors) {
            sum += r.weight * r.y;
            const double x = r.x * r.c - r.y * r.s;
            r.y = r.x * r.s + r.y * r.c;
            r.x = x;
        }
        if (i % 4096 == 4095) {
            // Rounding would slowly change the length of the vector, and with it the loudness.
            for (Rotor& r : rotors) {
                const double len = std::sqrt(r.x * r.x + r.y * r.y);
                r.x /= len;
                r.y /= len;
            }
        }
        const float t = static_cast<float>(static_cast<double>(i) / rate);
        out[first + i] += volume * envelopeLevel(env, t, seconds) * static_cast<float>(sum);
    }
}

// Forty seconds before it repeats: four sections of four bars over pad chords and a soft bass, the
// arpeggio changing its figure every section, a bell tune in the second and fourth, and light
// off-beat ticks from the second on. It is rendered past its end and the ringing tail folded onto
// the start, so the loop is as continuous at the seam as anywhere else.
std::vector<float> makeMusic(int rate, int) {
    constexpr double kBeat = 0.625;  // 96 beats a minute
    constexpr double kBar = 4.0 * kBeat;
    constexpr int kBars = 16;
    constexpr double kTail = 3.0;
    constexpr double kEighth = kBeat / 2.0;
    struct Bar {
        int bass;
        std::array<int, 4> chord;
        std::array<int, 4> tune;  // one bell note a beat, 0 for none
    };
    static constexpr std::array<Bar, kBars> kSong{{
        {48, {60, 64, 67, 71}, {}},               // Cmaj7
        {45, {57, 60, 64, 67}, {}},               // Am7
        {41, {53, 57, 60, 64}, {}},               // Fmaj7
        {43, {55, 59, 62, 64}, {}},               // G6
        {45, {57, 60, 64, 67}, {76, 0, 79, 0}},   // Am7
        {40, {52, 55, 59, 62}, {74, 0, 71, 74}},  // Em7
        {41, {53, 57, 60, 64}, {72, 0, 76, 77}},  // Fmaj7
        {43, {55, 60, 62, 67}, {79, 0, 0, 74}},   // Gsus4
        {38, {50, 53, 57, 60}, {}},               // Dm7
        {43, {53, 55, 59, 62}, {}},               // G7
        {40, {52, 55, 59, 62}, {}},               // Em7
        {45, {57, 60, 64, 67}, {}},               // Am7
        {41, {53, 57, 60, 64}, {81, 0, 79, 77}},  // Fmaj7
        {43, {55, 59, 62, 64}, {76, 0, 74, 0}},   // G6
        {45, {57, 60, 64, 67}, {72, 76, 0, 79}},  // Am7
        {43, {55, 59, 62, 67}, {74, 0, 71, 0}},   // G, back to the top
    }};
    // Indexes into the chord an octave up; 4 is its root two octaves up.
    static constexpr std::array<std::array<int, 8>, 4> kFigures{{
        {0, 1, 2, 3, 4, 3, 2, 1},
        {0, 2, 1, 3, 2, 4, 3, 1},
        {0, 1, 2, 4, 2, 1, 3, 2},
        {4, 3, 2, 1, 0, 1, 2, 3},
    }};
    const auto loop = static_cast<std::size_t>(std::lround(kBar * kBars * rate));
    std::vector<float> out(static_cast<std::size_t>(std::lround((kBar * kBars + kTail) * rate)), 0.0f);
    const auto put = [&](const Tone& tone, double at) { mixInto(out, render(tone, rate), 1.0f, at, rate); };
    for (int b = 0; b < kBars; ++b) {
        const Bar& bar = kSong[static_cast<std::size_t>(b)];
        const int section = b / 4;
        const double start = kBar * b;
        // The pad sits an octave above the chord's root position, clear of the bass.
        std::array<int, 4> pad = bar.chord;
        for (int& n : pad) n += 12;
        addPad(out, pad, start, static_cast<float>(kBar + 0.9), 0.05f, Envelope{0.5f, 0.0f, 1.0f, 1.0f}, rate);

        // The bass on beats one and three, with its octave so small speakers still hear the line.
        const Envelope bassEnv{0.01f, 0.5f, 0.55f, 0.3f};
        for (int half = 0; half < 2; ++half) {
            const int n = half == 1 && section % 2 == 1 ? bar.bass + 7 : bar.bass;
            const double at = start + 2.0 * kBeat * half;
            put({Wave::Sine, noteHz(n), 0.0f, 1.15f, 0.2f, bassEnv}, at);
            put({Wave::Triangle, noteHz(n + 12), 0.0f, 1.15f, 0.12f, bassEnv}, at);
        }

        const auto& figure = kFigures[static_cast<std::size_t>(section)];
        for (std::size_t i = 0; i < figure.size(); ++i) {
            if (section == 0 && i % 2 == 1) continue;  // the first section keeps to quarter notes
            const int idx = figure[i];
            const int n = idx == 4 ? bar.chord[0] + 24 : bar.chord[static_cast<std::size_t>(idx)] + 12;
            const double at = start + kEighth * static_cast<double>(i);
            put({Wave::Sine, noteHz(n), 0.0f, 0.34f, 0.18f, pluck(0.3f, 0.03f)}, at);
            put({Wave::Triangle, noteHz(n), 0.0f, 0.2f, 0.08f, pluck(0.18f, 0.02f)}, at);
        }

        for (std::size_t beat = 0; beat < bar.tune.size(); ++beat) {
            if (bar.tune[beat] == 0) continue;
            std::vector<float> bell;
            addBell(bell, noteHz(bar.tune[beat]), 0.55f, 0.2f, 0.0, rate);
            mixInto(out, bell, 1.0f, start + kBeat * static_cast<double>(beat), rate);
        }

        if (section > 0) {
            for (int i = 1; i < 8; i += 2) {
                std::vector<float> tick =
                    noiseBand(0.03f, 0.05f, pluck(0.025f, 0.004f), static_cast<std::uint32_t>(31 + b * 8 + i), 6000.0f,
                              14000.0f, rate);
                mixInto(out, tick, 1.0f, start + kEighth * i, rate);
            }
        }
    }
    lowPass(out, 7000.0f, rate);
    highPass(out, 30.0f, rate);
    foldLoop(out, loop);
    return out;
}

// ---- the game-event sounds of the audio centre

// Collecting a gift: a quick upward run of bells on a major pentatonic, the last one left to ring.
std::vector<float> makeGift(int rate, int) {
    std::vector<float> out;
    const std::array<int, 5> steps{84, 86, 88, 91, 96};  // C6 D6 E6 G6 C7
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        addBell(out, noteHz(steps[i]), last ? 0.7f : 0.25f, last ? 0.9f : 0.6f, 0.06 * static_cast<double>(i), rate);
    }
    return out;
}

// A failed challenge: a muted two-note sigh, the second note sagging, darker as it fades.
std::vector<float> makeFail(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Saw, noteHz(63), 0.0f, 0.3f, 0.8f, Envelope{0.02f, 0.12f, 0.6f, 0.08f}}, 0.0, rate);
    add(out, {Wave::Saw, noteHz(62), noteHz(57), 0.85f, 0.9f, Envelope{0.02f, 0.25f, 0.6f, 0.45f}}, 0.32, rate);
    lowPassSweep(out, 1500.0f, 450.0f, rate);
    lowPass(out, 2000.0f, rate);
    return out;
}

// A line pick-up: a bright falling sweep with a sub-octave under it, like a beam crossing the board.
std::vector<float> makeZap(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Square, 1900.0f, 320.0f, 0.22f, 0.5f, Envelope{0.002f, 0.18f, 0.0f, 0.03f}, 0.5f}, 0.0, rate);
    add(out, {Wave::Sine, 950.0f, 160.0f, 0.22f, 0.7f, Envelope{0.002f, 0.18f, 0.0f, 0.03f}}, 0.0, rate);
    lowPass(out, 5000.0f, rate);
    lowPass(out, 5000.0f, rate);
    return out;
}

// An extra ball: two rising blips, the second higher, as if one ball became two.
std::vector<float> makeBubble(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Sine, 320.0f, 1100.0f, 0.11f, 1.0f, Envelope{0.004f, 0.09f, 0.0f, 0.02f}}, 0.0, rate);
    add(out, {Wave::Sine, 640.0f, 1800.0f, 0.1f, 0.8f, Envelope{0.004f, 0.08f, 0.0f, 0.02f}}, 0.085, rate);
    add(out, {Wave::Triangle, 640.0f, 1800.0f, 0.1f, 0.15f, pluck(0.08f, 0.02f)}, 0.085, rate);
    return out;
}

// A mirror: one glassy note splitting into two that glide apart, with a shimmer on both.
std::vector<float> makeShimmer(int rate, int) {
    constexpr float kStart = 1046.5f;  // C6
    const Envelope env{0.01f, 0.3f, 0.3f, 0.15f};
    std::vector<float> body = render({Wave::Sine, kStart, kStart * 1.5f, 0.45f, 0.6f, env}, rate);
    mixInto(body, render({Wave::Sine, kStart, kStart / 1.5f, 0.45f, 0.6f, env}, rate), 1.0f, 0.0, rate);
    mixInto(body, render({Wave::Triangle, kStart * 2.0f, kStart * 3.0f, 0.3f, 0.08f, pluck(0.28f, 0.02f)}, rate), 1.0f,
            0.0, rate);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        body[i] *= static_cast<float>(0.75 + 0.25 * std::cos(kTwoPi * 13.0 * t));  // starts at full level
    }
    std::vector<float> out;
    add(out, body, 0.0, rate);
    return out;
}

// A guard: a warm swell that rises an octave as the filter opens, a shield switching on.
std::vector<float> makeShield(int rate, int) {
    const Envelope env{0.04f, 0.2f, 0.7f, 0.18f};
    std::vector<float> body = render({Wave::Saw, 110.0f, 220.0f, 0.5f, 0.7f, env}, rate);
    mixInto(body, render({Wave::Saw, 110.5f * 1.5f, 330.0f, 0.5f, 0.35f, env}, rate), 1.0f, 0.0, rate);
    lowPassSweep(body, 250.0f, 2600.0f, rate);
    mixInto(body, render({Wave::Sine, 440.0f, 880.0f, 0.5f, 0.3f, env}, rate), 1.0f, 0.0, rate);
    lowPass(body, 4000.0f, rate);
    std::vector<float> out;
    add(out, body, 0.0, rate);
    return out;
}

// A new row: a wooden knock with a clack on top and a short breath of air as the board moves down.
std::vector<float> makeSlide(int rate, int) {
    std::vector<float> out;
    add(out, {Wave::Triangle, 420.0f, 260.0f, 0.12f, 0.8f, pluck(0.1f, 0.015f)}, 0.0, rate);
    add(out, {Wave::Sine, 170.0f, 110.0f, 0.2f, 0.3f, pluck(0.18f, 0.02f)}, 0.0, rate);
    add(out, noiseBand(0.008f, 0.5f, pluck(0.006f, 0.002f), 13, 1500.0f, 9000.0f, rate), 0.0, rate);
    std::vector<float> air =
        render({Wave::Noise, 0.0f, 0.0f, 0.5f, 0.45f, Envelope{0.1f, 0.0f, 1.0f, 0.38f}, 0.5f, 11}, rate);
    lowPassSweep(air, 3000.0f, 900.0f, rate);
    highPass(air, 500.0f, rate);
    add(out, air, 0.02, rate);
    return out;
}

// A paid clearing action: a crack of noise with a deep boom under it and a bright sparkle on top.
std::vector<float> makeBlast(int rate, int) {
    std::vector<float> crack = render({Wave::Noise, 0.0f, 0.0f, 0.7f, 0.8f, pluck(0.6f, 0.08f), 0.5f, 5}, rate);
    lowPassSweep(crack, 5000.0f, 180.0f, rate);
    std::vector<float> out;
    add(out, crack, 0.0, rate);
    add(out, {Wave::Sine, 130.0f, 38.0f, 0.6f, 1.0f, Envelope{0.003f, 0.5f, 0.0f, 0.08f}}, 0.0, rate);
    addBell(out, noteHz(96), 0.45f, 0.3f, 0.05, rate);
    addBell(out, noteHz(103), 0.35f, 0.2f, 0.12, rate);
    return out;
}

// The continue countdown: a wood-block tick and a lower tock, twice for each of the five counts the
// window shows (1.33 s of game time at a quarter speed is 5.33 s of sound).
constexpr int kTickTockBeats = 10;
constexpr double kTickTockBeat = 16.0 / 30.0;

std::vector<float> makeTickTock(int rate, int) {
    std::vector<float> out;
    for (int i = 0; i < kTickTockBeats; ++i) {
        const float hz = i % 2 == 0 ? 1250.0f : 880.0f;
        const double at = kTickTockBeat * i;
        add(out, {Wave::Sine, hz * 1.06f, hz, 0.12f, 1.0f, pluck(0.11f, 0.01f)}, at, rate);
        add(out, {Wave::Sine, hz * 2.7f, 0.0f, 0.05f, 0.25f, pluck(0.045f, 0.005f)}, at, rate);
        std::vector<float> knock = render(
            {Wave::Noise, 0.0f, 0.0f, 0.015f, 0.4f, pluck(0.012f, 0.003f), 0.5f, static_cast<std::uint32_t>(17 + i)},
            rate);
        lowPass(knock, 3000.0f, rate);
        add(out, knock, at, rate);
    }
    return out;
}

// To add a sound: write a make function above and list it here. The length must cover the sound
// and its trailing silence; the recipe test finds one that cuts its sound short.
constexpr std::array kRecipes{
    Recipe{{"click", 0.045f}, 0.7f, makeClick},
    Recipe{{"tick", 0.06f}, 0.6f, makeTick},
    Recipe{{"pop", 0.2f}, 0.92f, makePop},
    Recipe{{"hit", 0.09f, 3}, 0.92f, makeHit},
    Recipe{{"ding", 0.61f}, 0.8f, makeDing},
    Recipe{{"coin", 0.54f}, 0.7f, makeCoin},
    Recipe{{"whoosh", 0.39f}, 0.75f, makeWhoosh},
    Recipe{{"gameover", 1.81f}, 0.8f, makeGameOver},
    Recipe{{"win", 0.99f}, 0.8f, makeWin},
    Recipe{{"newbest", 1.31f}, 0.8f, makeNewBest},
    Recipe{{"music", 40.0f, 1, true}, 0.6f, makeMusic},
    Recipe{{"gift", 0.95f}, 0.8f, makeGift},
    Recipe{{"fail", 1.18f}, 0.8f, makeFail},
    Recipe{{"zap", 0.23f}, 0.65f, makeZap},
    Recipe{{"bubble", 0.195f}, 0.7f, makeBubble},
    Recipe{{"shimmer", 0.46f}, 0.65f, makeShimmer},
    Recipe{{"shield", 0.51f}, 0.7f, makeShield},
    Recipe{{"slide", 0.53f}, 0.75f, makeSlide},
    Recipe{{"blast", 0.71f}, 0.92f, makeBlast},
    Recipe{{"ticktock", static_cast<float>(kTickTockBeats* kTickTockBeat)}, 0.7f, makeTickTock},
};

}  // namespace sound_recipes

void registerSoundRecipes() { rf::synth::registerRecipes(sound_recipes::kRecipes); }

}  // namespace rowfall
