#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/painter.h"

namespace rf {

namespace {

// Uniform in [lo, hi) from the raw engine output; the standard distributions differ between
// library vendors, and a seeded burst should look the same everywhere.
float uniform(std::minstd_rand& rng, float lo, float hi) {
    const double u =
        double(rng() - std::minstd_rand::min()) / double(std::minstd_rand::max() - std::minstd_rand::min() + 1.0);
    return lo + (hi - lo) * float(u);
}

}  // namespace

void ParticleBurst::emit(Vec2 origin, Color startColor, const ParticleBurstSettings& s, std::uint32_t seed) {
    std::minstd_rand rng(seed == 0 ? 1u : seed);  // minstd has no zero state
    const int count = std::clamp(s.count, 0, ParticleBurstSettings::kMaxCount);
    endScale_ = std::max(s.endScale, 0.0f);
    particles_.reserve(particles_.size() + std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Spread the directions evenly with a little jitter so no burst looks lopsided.
        const float angle = (float(i) + uniform(rng, 0.0f, 1.0f)) / float(std::max(count, 1)) * 360.0f;
        const float speed = uniform(rng, s.speedMin, std::max(s.speedMin, s.speedMax));
        p.position = origin;
        p.velocity = rotated({speed, 0.0f}, angle);
        p.lifetime = uniform(rng, s.lifetimeMin, std::max(s.lifetimeMin, s.lifetimeMax));
        p.size = uniform(rng, s.sizeMin, std::max(s.sizeMin, s.sizeMax));
        p.rotationDeg = uniform(rng, 0.0f, 360.0f);
        p.spinDeg = uniform(rng, -s.spinMaxDeg, s.spinMaxDeg);
        const float shade = 1.0f + uniform(rng, -s.colourJitter, s.colourJitter);
        p.color = {std::clamp(startColor.r * shade, 0.0f, 1.0f), std::clamp(startColor.g * shade, 0.0f, 1.0f),
                   std::clamp(startColor.b * shade, 0.0f, 1.0f), startColor.a};
        p.round = s.shape == ParticleShape::Circle || (s.shape == ParticleShape::Mixed && (i % 2) == 1);
        particles_.push_back(p);
    }
    // The drag and gravity of the latest emission apply to the whole burst.
    gravity_ = s.gravity;
    drag_ = std::max(s.drag, 0.0f);
}

void ParticleBurst::update(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const float damp = std::exp(-drag_ * dt);
    for (Particle& p : particles_) {
        p.velocity = (p.velocity + gravity_ * dt) * damp;
        p.position += p.velocity * dt;
        p.rotationDeg += p.spinDeg * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return !p.alive(); });
}

float ParticleBurst::sizeFactor(float progress, float endScale) {
    const float t = std::clamp(progress, 0.0f, 1.0f);
    return lerp(1.0f, endScale, t * t);  // holds its size early, shrinks fast at the end
}

float ParticleBurst::alphaFactor(float progress) {
    const float t = std::clamp(progress, 0.0f, 1.0f);
    return 1.0f - t * t * t;
}

void ParticleBurst::draw(Painter& painter, const std::function<Vec2(Vec2)>& worldToPixel) const {
    if (!worldToPixel) return;
    for (const Particle& p : particles_) {
        const float t = p.progress();
        const float size = p.size * sizeFactor(t, endScale_);
        const Vec2 centre = worldToPixel(p.position);
        const float px = distance(centre, worldToPixel(p.position + Vec2{size, 0.0f}));
        if (px < 0.5f) continue;
        const Color c = p.color.withAlpha(p.color.a * alphaFactor(t));
        painter.sprite(p.round ? SpriteId(SpriteShape::Circle) : SpriteId(SpriteShape::RoundedSquare), centre, {px, px},
                       p.rotationDeg, c);
    }
}

void ParticleBurst::draw(Painter& painter, const Camera2D& camera) const {
    draw(painter, [&camera](Vec2 w) { return camera.worldToPixel(w); });
}

}  // namespace rf
