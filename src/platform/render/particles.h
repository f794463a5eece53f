#pragma once
// Particle bursts (a brick breaking, a pick-up taken): pure simulation in world units, drawn
// through any world-to-pixel mapping.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace rf {

class Painter;
class Camera2D;

enum class ParticleShape { Square, Circle, Mixed };

struct ParticleBurstSettings {
    int count = 18;
    float speedMin = 2.0f;  // world units per second
    float speedMax = 6.5f;
    float lifetimeMin = 0.4f;  // seconds
    float lifetimeMax = 0.8f;
    float sizeMin = 0.12f;  // world units, at birth
    float sizeMax = 0.26f;
    float endScale = 0.0f;  // size at death relative to birth
    Vec2 gravity{0.0f, -9.0f};
    float drag = 1.5f;           // per second, slows the spray down
    float spinMaxDeg = 360.0f;   // per second, either way
    float colourJitter = 0.08f;  // brightness spread between particles
    ParticleShape shape = ParticleShape::Mixed;

    static constexpr int kMaxCount = 4096;
};

struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.2f;
    float rotationDeg = 0.0f;
    float spinDeg = 0.0f;
    Color color;
    bool round = false;

    [[nodiscard]] bool alive() const { return age < lifetime; }
    /// 0 at birth, 1 at death.
    [[nodiscard]] float progress() const { return lifetime > 0.0f ? std::min(age / lifetime, 1.0f) : 1.0f; }
};

class ParticleBurst {
  public:
    ParticleBurst() = default;

    /// Adds `settings.count` particles at `origin`. The same seed gives the same burst.
    void emit(Vec2 origin, Color startColor, const ParticleBurstSettings& settings = {}, std::uint32_t seed = 1);
    /// Advances by `dt` seconds (negative or non-finite steps are ignored) and drops dead particles.
    void update(float dt);
    [[nodiscard]] bool alive() const { return !particles_.empty(); }
    [[nodiscard]] std::span<const Particle> particles() const { return particles_; }

    /// Draws every particle; sizes follow the mapping's scale at each particle.
    void draw(Painter& painter, const std::function<Vec2(Vec2)>& worldToPixel) const;
    void draw(Painter& painter, const Camera2D& camera) const;

    /// Size and alpha factors at a given progress (0..1); shared with the drawing.
    [[nodiscard]] static float sizeFactor(float progress, float endScale);
    [[nodiscard]] static float alphaFactor(float progress);

  private:
    std::vector<Particle> particles_;
    float endScale_ = 0.0f;
    Vec2 gravity_{};
    float drag_ = 0.0f;
};

}  // namespace rf
