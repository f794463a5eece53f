// The game's sounds checked the way a sound designer would listen to them, by numbers: every clip
// is exported to WAV (as --export-sounds does) and read back, then measured for clipping, DC,
// clean edges, small-speaker loss, a quick attack where it matters, a continuous music loop, and
// the loudest burst the game can make, run through the mixing rules the device uses; and every
// recipe rendered as the mixer asks for it: audible, unclipped, as long as it says.
//
// Sections: reading and measuring | each clip | the music loop | bursts through the mix | every recipe
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/master_bus.h"
#include "platform/audio/synth.h"
#include "platform/audio/voice_pool.h"

namespace fs = std::filesystem;

namespace {

// ---- reading and measuring

constexpr int kRate = rf::synth::kSampleRate;

/// 16-bit mono samples of a WAV file as our writer makes it; empty if it is not one.
std::vector<std::int16_t> readPcm16(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> out;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return out;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, &b[at + 4], 4);
        if (std::memcmp(&b[at], "data", 4) == 0) {
            const std::size_t n = std::min<std::size_t>(size, b.size() - at - 8) / 2;
            out.resize(n);
            std::memcpy(out.data(), &b[at + 8], n * 2);
            return out;
        }
        at += 8 + size + (size & 1u);
    }
    return out;
}

std::vector<float> toFloat(const std::vector<std::int16_t>& s) {
    std::vector<float> f(s.size());
    std::transform(s.begin(), s.end(), f.begin(), [](std::int16_t v) { return static_cast<float>(v) / 32768.0f; });
    return f;
}

double dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

double rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double e = 0.0;
    for (std::size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(e / static_cast<double>(to - from)) : 0.0;
}

/// A second-order Butterworth high-pass: roughly what a phone or laptop speaker leaves of a sound.
std::vector<float> highPass(const std::vector<float>& s, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    std::vector<float> out(s.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = s[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<float>(y);
    }
    return out;
}

/// Milliseconds from the start until the 2 ms loudness first comes within 3 dB of its highest.
double attackMs(const std::vector<float>& s) {
    const std::size_t w = kRate / 500;
    std::vector<double> level;
    for (std::size_t at = 0; at + w <= s.size(); at += w / 4) level.push_back(rms(s, at, at + w));
    const double top = *std::max_element(level.begin(), level.end());
    for (std::size_t i = 0; i < level.size(); ++i)
        if (level[i] >= top / std::sqrt(2.0)) return 1000.0 * static_cast<double>(i * (w / 4) + w) / kRate;
    return 1e9;
}

/// How alike two sounds are in colour: the correlation of their magnitude spectra, 50 Hz to 12 kHz.
double spectralLikeness(const std::vector<float>& a, const std::vector<float>& b) {
    const auto spectrum = [](const std::vector<float>& s) {
        std::vector<double> m;
        for (double hz = 50.0; hz < 12000.0; hz += 25.0) {
            // One rotating phasor per frequency: a direct Fourier sum without a sine per sample.
            const double w = 2.0 * std::numbers::pi * hz / kRate;
            const double c = std::cos(w), sn = std::sin(w);
            double x = 1.0, y = 0.0, re = 0.0, im = 0.0;
            for (float v : s) {
                re += v * x;
                im -= v * y;
                const double nx = x * c - y * sn;
                y = x * sn + y * c;
                x = nx;
            }
            m.push_back(std::hypot(re, im));
        }
        return m;
    };
    const std::vector<double> p = spectrum(a), q = spectrum(b);
    double mp = 0.0, mq = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        mp += p[i];
        mq += q[i];
    }
    mp /= static_cast<double>(p.size());
    mq /= static_cast<double>(q.size());
    double pq = 0.0, pp = 0.0, qq = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        pq += (p[i] - mp) * (q[i] - mq);
        pp += (p[i] - mp) * (p[i] - mp);
        qq += (q[i] - mq) * (q[i] - mq);
    }
    return pq / std::sqrt(pp * qq);
}

class SoundDesign : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(
            fs::temp_directory_path() /
            ("rowfall_sounds_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())));
        std::string error;
        const auto written = rf::synth::exportClips(*dir_, error);
        ASSERT_TRUE(written) << error;
        clips_ = new std::map<std::string, std::vector<std::int16_t>>;
        for (const fs::path& p : *written) (*clips_)[p.stem().string()] = readPcm16(p);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (dir_) fs::remove_all(*dir_, ignored);
        delete dir_;
        delete clips_;
        dir_ = nullptr;
        clips_ = nullptr;
    }

    static const std::vector<std::int16_t>& pcm(const std::string& stem) {
        static const std::vector<std::int16_t> none;
        const auto it = clips_->find(stem);
        EXPECT_NE(it, clips_->end()) << stem << " was not exported";
        return it != clips_->end() ? it->second : none;
    }
    static std::vector<float> clip(const std::string& stem) { return toFloat(pcm(stem)); }

    static fs::path* dir_;
    static std::map<std::string, std::vector<std::int16_t>>* clips_;
};

fs::path* SoundDesign::dir_ = nullptr;
std::map<std::string, std::vector<std::int16_t>>* SoundDesign::clips_ = nullptr;

// ---- each clip

TEST_F(SoundDesign, EveryTakeOfEveryRecipeIsExportedUnderItsName) {
    std::size_t expected = 0;
    for (const std::string_view name : rf::synth::clipNames()) {
        const int takes = rf::synth::clipInfo(name)->takes;
        expected += static_cast<std::size_t>(takes);
        for (int take = 0; take < takes; ++take) {
            const fs::path file = *dir_ / rf::synth::exportFileName(name, take);
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
            EXPECT_EQ(pcm(file.stem().string()).size(), rf::synth::clipInfo(name)->samples(kRate)) << file;
        }
    }
    EXPECT_EQ(clips_->size(), expected);
    EXPECT_EQ(rf::synth::exportFileName("hit", 0), "hit.wav");
    EXPECT_EQ(rf::synth::exportFileName("hit", 2), "hit-3.wav");
}

TEST_F(SoundDesign, NoClipReachesFullScaleCarriesDcOrStartsAndEndsOffSilence) {
    const std::size_t edge = kRate / 500;  // 2 ms
    for (const auto& [stem, samples] : *clips_) {
        SCOPED_TRACE(stem);
        ASSERT_GT(samples.size(), 2 * edge);
        const auto loudest =
            std::max_element(samples.begin(), samples.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
        EXPECT_LT(std::abs(*loudest), 32767 * 0.98) << "a sample at full scale";
        double mean = 0.0;
        for (std::int16_t v : samples) mean += v / 32768.0;
        EXPECT_LT(std::fabs(mean / static_cast<double>(samples.size())), 0.005) << "DC offset";
        const std::vector<float> f = toFloat(samples);
        EXPECT_GT(dbfs(rms(f)), -30.0) << "nearly silent";
        if (rf::synth::clipInfo(stem.substr(0, stem.find('-')))->loop) continue;  // its edges join: see below
        float in = 0.0f, out = 0.0f;
        for (std::size_t i = 0; i < edge; ++i) {
            in = std::max(in, std::fabs(f[i]));
            out = std::max(out, std::fabs(f[f.size() - 1 - i]));
        }
        EXPECT_LT(in, 0.01f) << "the first 2 ms are not silent";
        EXPECT_LT(out, 0.01f) << "the last 2 ms are not silent";
    }
}

TEST_F(SoundDesign, EffectsKeepTheirBodyThroughASmallSpeaker) {
    // Level lost through a 500 Hz high-pass. The sounds heard most often must lose little; every
    // other effect keeps most of itself too.
    const std::map<std::string, double> mostHeard{
        {"hit", 3.0}, {"pop", 3.0}, {"whoosh", 3.0}, {"slide", 6.0}, {"gameover", 6.0}};
    for (const auto& [stem, samples] : *clips_) {
        if (stem == "music") continue;
        SCOPED_TRACE(stem);
        const std::vector<float> f = toFloat(samples);
        const double loss = dbfs(rms(f)) - dbfs(rms(highPass(f, 500.0)));
        const auto it = mostHeard.find(stem.substr(0, stem.find('-')));
        EXPECT_LT(loss, it != mostHeard.end() ? it->second : 8.0);
    }
}

TEST_F(SoundDesign, TheVolleyWhooshHitsAtOnceAndTheBreakSoundsUnlikeTheHit) {
    EXPECT_LT(attackMs(clip("whoosh")), 10.0);
    EXPECT_LT(spectralLikeness(clip("pop"), clip("hit")), 0.3) << "a brick breaking must not sound like a hit";
    // The hit's takes are the same knock at different pitches: alike in kind, not in pitch.
    const std::vector<float> a = clip("hit"), b = clip("hit-2"), c = clip("hit-3");
    EXPECT_LT(spectralLikeness(a, b), 0.9);
    EXPECT_LT(spectralLikeness(a, c), 0.9);
    EXPECT_LT(spectralLikeness(b, c), 0.9);
}

// ---- the music loop

TEST_F(SoundDesign, TheMusicLoopHoldsItsLevelAcrossTheSeam) {
    const std::vector<float> music = clip("music");
    const auto seconds = static_cast<double>(music.size()) / kRate;
    EXPECT_GE(seconds, 32.0);
    EXPECT_LE(seconds, 48.0);
    // 100 ms windows every 10 ms, wrapping past the end into the start as the loop plays.
    const std::size_t w = kRate / 10, step = kRate / 100;
    std::vector<double> level;
    for (std::size_t at = 0; at < music.size(); at += step) {
        double e = 0.0;
        for (std::size_t k = 0; k < w; ++k) {
            const float x = music[(at + k) % music.size()];
            e += static_cast<double>(x) * x;
        }
        level.push_back(dbfs(std::sqrt(e / static_cast<double>(w))));
    }
    std::vector<double> sorted = level;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < level.size(); ++i)
        ASSERT_GT(level[i], median - 20.0) << "a hole at " << static_cast<double>(i * step) / kRate << " s";
    // Windows over the seam in particular.
    EXPECT_GT(level.back(), median - 10.0);
}

// ---- bursts through the mix

/// One frame's worth of requests, mixed the way the device does it: each admitted voice at its
/// channel level (0..128) summed into 16-bit with saturation, from the same buffer boundary since
/// all were asked for in one frame, with the music underneath at its loudest; then the master stage.
struct Burst {
    struct Mix {
        double peakDbfs = 0.0;
        int saturated = 0;  // samples the 16-bit sum clipped before the master stage
    };

    const std::map<std::string, std::vector<std::int16_t>>& clips;

    Mix run(const std::vector<std::pair<std::string, int>>& requests, bool withMusic) const {
        rf::audio_detail::VoicePool pool(rf::kAudioInitialChannels, rf::kAudioMaxChannels);
        std::map<std::string, rf::ClipId> ids;
        std::map<std::string, int> takeOf;
        struct Voice {
            const std::vector<std::int16_t>* samples;
            std::size_t offset;
            int level;
        };
        std::vector<Voice> voices;
        for (const auto& [name, count] : requests) {
            const rf::ClipId id = ids.try_emplace(name, rf::ClipId{static_cast<int>(ids.size())}).first->second;
            const int takes = rf::synth::clipInfo(name)->takes;
            for (int i = 0; i < count; ++i) {
                const auto choice = pool.choose(id, false, 0.0, [](int) { return true; });
                if (choice.tooManyCopies || choice.channel < 0) continue;
                (void)pool.occupy(choice.channel, id, false, 0.0);
                const int take = takeOf[name]++ % takes;
                voices.push_back({&clips.at(take == 0 ? name : name + "-" + std::to_string(take + 1)), 0,
                                  rf::mixerLevel(0.1f)});  // the effects' volume scale
            }
        }
        std::size_t length = 0;
        for (const Voice& v : voices) length = std::max(length, v.samples->size());
        if (withMusic) {
            // The music's loudest moment under the burst.
            const auto& music = clips.at("music");
            const std::size_t w = kRate / 10;
            std::size_t loudest = 0;
            double best = -1.0;
            for (std::size_t at = 0; at + w <= music.size(); at += w / 2) {
                double e = 0.0;
                for (std::size_t k = at; k < at + w; ++k) e += static_cast<double>(music[k]) * music[k];
                if (e > best) {
                    best = e;
                    loudest = at;
                }
            }
            voices.push_back({&music, loudest, rf::mixerLevel(0.1f)});
        }
        std::vector<std::int16_t> stereo(2 * length, 0);
        Mix mix;
        for (const Voice& v : voices) {
            for (std::size_t i = 0; i < length && v.offset + i < v.samples->size(); ++i) {
                const int s = (*v.samples)[v.offset + i] * v.level / 128;
                for (int c = 0; c < 2; ++c) {
                    std::int16_t& d = stereo[2 * i + static_cast<std::size_t>(c)];
                    const int sum = d + s;
                    if (sum > 32767 || sum < -32768) ++mix.saturated;
                    d = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
                }
            }
        }
        rf::MasterBus bus(kRate);
        for (std::size_t at = 0; at < stereo.size(); at += 2 * 1024)
            bus.process(std::span(stereo).subspan(at, std::min<std::size_t>(2 * 1024, stereo.size() - at)), 2);
        int peak = 0;
        for (std::int16_t v : stereo) peak = std::max(peak, std::abs(static_cast<int>(v)));
        mix.peakDbfs = dbfs(peak / 32768.0);
        return mix;
    }
};

TEST_F(SoundDesign, TheWorstBurstStaysUnderMinusOneDbfsAndOneHitIsClearlyHeard) {
    const Burst burst{*clips_};
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> requests;
    };
    const Case cases[] = {
        {"a line pick-up through a full board", {{"zap", 1}, {"hit", 20}, {"pop", 10}}},
        {"a cleared row and the booster blast", {{"blast", 1}, {"pop", 10}}},
        {"everything the round can play in one frame",
         {{"hit", 20},
          {"pop", 10},
          {"zap", 2},
          {"coin", 2},
          {"bubble", 2},
          {"shimmer", 2},
          {"shield", 2},
          {"whoosh", 1},
          {"slide", 1},
          {"ding", 1}}},
    };
    for (const Case& c : cases) {
        for (const bool music : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (music ? " over the music" : ""));
            const Burst::Mix mix = burst.run(c.requests, music);
            EXPECT_LT(mix.peakDbfs, -1.0);
            EXPECT_EQ(mix.saturated, 0) << "the sum clipped before the master stage could help";
        }
    }
    // A single hit, with nothing else playing, is well above a whisper.
    EXPECT_GT(burst.run({{"hit", 1}}, false).peakDbfs, -16.0);
    EXPECT_GT(burst.run({{"pop", 1}}, false).peakDbfs, -16.0);
}

// ---- every recipe

TEST(Synth, RecipesAreAudibleUnclippedAndStartAndEndInSilence) {
    struct Expect {
        float minSeconds;
        float maxSeconds;
    };
    const std::map<std::string_view, Expect> lengths{
        {"click", {0.01f, 0.15f}}, {"tick", {0.01f, 0.15f}},  {"pop", {0.05f, 0.4f}},   {"hit", {0.03f, 0.3f}},
        {"ding", {0.2f, 1.2f}},    {"coin", {0.2f, 1.0f}},    {"whoosh", {0.2f, 1.0f}}, {"gameover", {0.8f, 3.0f}},
        {"win", {0.5f, 2.5f}},     {"music", {32.0f, 48.0f}},
    };
    const auto names = rf::synth::clipNames();
    for (const auto& [name, _] : lengths) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    for (const std::string_view name : names) {
        const std::vector<float> s = rf::synth::makeClip(name);
        ASSERT_FALSE(s.empty()) << name;
        const float seconds = static_cast<float>(s.size()) / rf::synth::kSampleRate;
        if (const auto it = lengths.find(name); it != lengths.end()) {
            EXPECT_GE(seconds, it->second.minSeconds) << name;
            EXPECT_LE(seconds, it->second.maxSeconds) << name;
        }
        double energy = 0.0;
        for (float x : s) {
            ASSERT_TRUE(std::isfinite(x)) << name;
            energy += static_cast<double>(x) * x;
        }
        EXPECT_LE(rf::synth::peak(s), 1.0f) << name;
        EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.02) << name << " is nearly silent";
        // No click when a voice starts or ends (a loop runs on into its own start instead).
        if (!rf::synth::clipInfo(name)->loop) {
            EXPECT_LT(std::fabs(s.front()), 0.02f) << name;
            EXPECT_LT(std::fabs(s.back()), 0.02f) << name;
        }
        EXPECT_EQ(s.size(), rf::synth::clipInfo(name)->samples(rf::synth::kSampleRate))
            << name << " is as long as its recipe says";
    }
}

TEST(Synth, MusicLoopsWithoutAJumpAtTheSeam) {
    const std::vector<float> music = rf::synth::makeClip("music");
    ASSERT_GT(music.size(), 1000u);
    // From the last sample to the first is a step like any other in the loop, not a jump.
    float steepest = 0.0f;
    for (std::size_t i = 1; i < music.size(); ++i) steepest = std::max(steepest, std::fabs(music[i] - music[i - 1]));
    EXPECT_LE(std::fabs(music.front() - music.back()), steepest);
    EXPECT_LT(std::fabs(music.front() - music.back()), 0.02f);
    // The loop is music all the way through, not a short phrase padded with silence.
    const std::size_t second = rf::synth::kSampleRate;
    for (std::size_t at = 0; at + second <= music.size(); at += second)
        EXPECT_GT(rf::synth::peak(std::span<const float>(music).subspan(at, second)), 0.1f) << "second " << at / second;
}

}  // namespace
