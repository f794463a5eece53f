// The engine's mixing stages: the gain ramp of a stopping or starting voice, and the master bus
// that raises quiet sound and holds loud sound under its ceiling.
#include "platform/audio/master_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/synth.h"

namespace {

constexpr int kRate = rf::synth::kSampleRate;

// One falling ramp gets 2000 frames, more than its 661, and then another 100 to show that silence
// holds after the end; a second, rising ramp gets the same 2000.
TEST(GainRamp, AStopFadesToSilenceAndStaysThereAndALoopRisesFromIt) {
    const int frames = static_cast<int>(rf::kStopFadeSeconds * kRate);  // 661
    // Handed over in device-sized buffers, as the mixer does.
    auto run = [](rf::GainRamp& ramp, std::size_t count) {
        std::vector<std::int16_t> stereo(2 * count, 10000);
        // Each call takes 512 samples, which is 256 stereo frames, so the ramp must carry its
        // position between calls: the 661-frame fade ends inside the third buffer.
        for (std::size_t at = 0; at < stereo.size(); at += 2 * 256)
            ramp.apply(std::span(stereo).subspan(at, std::min<std::size_t>(2 * 256, stereo.size() - at)), 2);
        return stereo;
    };
    rf::GainRamp out(frames, false);
    const std::vector<std::int16_t> fade = run(out, 2000);
    EXPECT_EQ(fade[0], 10000);
    // Frame 330 of 661 leaves a gain of about 0.5008, so 10000 becomes about 5008, inside the
    // tolerance of 20.
    EXPECT_NEAR(fade[2 * static_cast<std::size_t>(frames / 2)], 5000, 20);
    EXPECT_EQ(fade[2 * static_cast<std::size_t>(frames / 2)], fade[2 * static_cast<std::size_t>(frames / 2) + 1])
        << "both channels share the gain";
    for (std::size_t i = 1; i < fade.size() / 2; ++i) {
        ASSERT_LE(fade[2 * i], fade[2 * i - 2]) << "it only falls";
        // A linear fall loses 10000 / 661, about 15 per frame; the limit of 20 allows for rounding
        // but catches a jump at a buffer's edge.
        ASSERT_LE(fade[2 * i - 2] - fade[2 * i], 20) << "no step at frame " << i;
    }
    EXPECT_EQ(fade[2 * static_cast<std::size_t>(frames)], 0);
    EXPECT_TRUE(out.finished());
    const std::vector<std::int16_t> after = run(out, 100);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::int16_t v) { return v == 0; }));

    rf::GainRamp in(frames, true);
    const std::vector<std::int16_t> rise = run(in, 2000);
    EXPECT_EQ(rise[0], 0);
    EXPECT_EQ(rise[2 * static_cast<std::size_t>(frames)], 10000);
    EXPECT_EQ(rise.back(), 10000) << "a finished fade-in leaves the sound alone";
}

TEST(MasterBus, RaisesQuietSoundAndHoldsLoudOnesUnderTheCeiling) {
    rf::MasterBus bus(kRate);
    std::vector<float> quiet(2 * 4410), loud(2 * 4410);
    for (std::size_t i = 0; i < quiet.size() / 2; ++i) {
        const auto s = static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
        quiet[2 * i] = quiet[2 * i + 1] = 0.05f * s;
        loud[2 * i] = loud[2 * i + 1] = 0.9f * s;
    }
    bus.process(std::span(quiet), 2);
    const float quietPeak = rf::synth::peak(quiet);
    EXPECT_NEAR(quietPeak, 0.05f * rf::kMasterGain, 0.005f);
    // The same bus goes on from the quiet passage, so the burst meets a gain that is still fully
    // raised.
    bus.process(std::span(loud), 2);
    EXPECT_LE(rf::synth::peak(loud), rf::kMasterCeiling + 1e-4f);
    // The lower bound rules out passing the ceiling check by turning the sound down too far.
    EXPECT_GT(rf::synth::peak(loud), rf::kMasterCeiling * 0.95f);
    // It lets go again: quiet sound after the burst comes back to full gain.
    std::vector<float> after = std::vector<float>(2 * kRate, 0.0f);
    for (std::size_t i = 0; i < after.size() / 2; ++i)
        after[2 * i] = after[2 * i + 1] = 0.05f * static_cast<float>(std::sin(0.06 * static_cast<double>(i)));
    bus.process(std::span(after), 2);
    // The buffer lasts one second and only its second half is measured, which leaves the bus half
    // a second to recover.
    EXPECT_NEAR(rf::synth::peak(std::span(after).subspan(after.size() / 2)), 0.05f * rf::kMasterGain, 0.005f);
}

}  // namespace
