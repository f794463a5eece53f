// Particle bursts: lifetime, seeded motion under gravity, and drawing in their colour.
#include "platform/render/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/render_test_support.h"
#include "platform/render/camera.h"

namespace {

using rf::Color;
using rf::Vec2;
using rf::test::Rgba;
using rf::test::unpack;

// The burst is advanced in two stretches, up to just before the shortest lifetime and then past
// the longest, and is checked after each.
TEST(ParticleBurstTest, LivesWithinItsLifetimeThenDiesOut) {
    rf::ParticleBurstSettings s;
    s.count = 24;
    rf::ParticleBurst burst;
    EXPECT_FALSE(burst.alive());
    burst.emit({1.0f, 2.0f}, Color::hex(0xFF4D5E), s, 7);
    ASSERT_TRUE(burst.alive());
    EXPECT_EQ(burst.particles().size(), 24u);
    float t = 0.0f;
    const float dt = 1.0f / 60.0f;
    // The look-ahead stops the loop before the step that would reach lifetimeMin, so no particle
    // may have died yet.
    while (t + dt < s.lifetimeMin) {
        burst.update(dt);
        t += dt;
    }
    EXPECT_EQ(burst.particles().size(), 24u) << "none dies before the shortest lifetime";
    for (const rf::Particle& p : burst.particles()) {
        EXPECT_GT(distance(p.position, Vec2{1.0f, 2.0f}), 0.1f) << "particles fly outwards";
        EXPECT_LT(rf::ParticleBurst::alphaFactor(p.progress()), 1.0f);
        EXPECT_LT(rf::ParticleBurst::sizeFactor(p.progress(), s.endScale), 1.0f);
    }
    // The extra 0.05 seconds, three frames, absorbs rounding in the summed time so that even the
    // longest-lived particle has expired.
    while (t < s.lifetimeMax + 0.05f) {
        burst.update(dt);
        t += dt;
    }
    EXPECT_FALSE(burst.alive());
    EXPECT_TRUE(burst.particles().empty());
}

TEST(ParticleBurstTest, SeededAndFallingUnderGravity) {
    rf::ParticleBurstSettings s;
    s.count = 12;
    // Without drag, gravity is the only thing that changes a particle's velocity, which the last
    // check relies on.
    s.drag = 0.0f;
    const auto run = [&](std::uint32_t seed) {
        rf::ParticleBurst b;
        b.emit({}, {1, 1, 1, 1}, s, seed);
        b.update(0.1f);
        b.update(-1.0f);          // ignored
        b.update(std::nanf(""));  // ignored
        // Three floats per particle, x, y and age, so that two runs can be compared with a single
        // ==.
        std::vector<float> out;
        for (const rf::Particle& p : b.particles()) out.insert(out.end(), {p.position.x, p.position.y, p.age});
        return out;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
    // Ages sit at indices 2, 5, 8 and so on. Exactly 0.1 shows that the negative and the
    // not-a-number step added no time.
    for (std::size_t i = 2; i < run(3).size(); i += 3) EXPECT_FLOAT_EQ(run(3)[i], 0.1f);

    rf::ParticleBurst b;
    b.emit({}, {1, 1, 1, 1}, s, 9);
    float meanVy = 0.0f;
    for (const rf::Particle& p : b.particles()) meanVy += p.velocity.y;
    b.update(0.2f);
    float meanVyLater = 0.0f;
    for (const rf::Particle& p : b.particles()) meanVyLater += p.velocity.y;
    // Averaging cancels the random starting speeds: each particle gains the same gravity.y * 0.2,
    // so the mean does too.
    EXPECT_NEAR((meanVyLater - meanVy) / float(s.count), s.gravity.y * 0.2f, 1e-3f);
}

TEST(ParticleBurstTest, DrawsInItsColourThroughTheCamera) {
    auto target = rf::SurfaceTarget::create(100, 100);
    ASSERT_NE(target, nullptr);
    rf::Painter painter(target->renderer());
    painter.clear({0, 0, 0, 1});
    const rf::Camera2D cam(5.0f, {}, {100.0f, 100.0f});
    rf::ParticleBurstSettings s;
    // Equal bounds remove the random size, so the number of green pixels depends less on the seed.
    s.sizeMin = s.sizeMax = 0.8f;
    rf::ParticleBurst burst;
    burst.emit({0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, s, 5);
    burst.update(0.05f);
    burst.draw(painter, cam);
    const rf::Image img = rf::readPixels(target->renderer());
    int green = 0, other = 0;
    for (const std::uint32_t p : img.rgba) {
        const Rgba c = unpack(p);
        if (c.g > 100) ++green;
        if (c.r > 40 || c.b > 40) ++other;
    }
    EXPECT_GT(green, 50);
    // Red and blue must stay low over the whole picture, so a particle drawn without its tint
    // would be caught.
    EXPECT_EQ(other, 0);
}

}  // namespace
