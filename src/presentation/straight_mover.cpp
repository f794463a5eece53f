#include "presentation/straight_mover.h"

#include <cmath>
#include <numbers>

#include "platform/log/log.h"
#include "platform/physics/physics.h"

namespace rowfall {

namespace {
int nextInstanceNumber = 1;
}  // namespace

void StraightMover::onCreate() { instanceNumber_ = nextInstanceNumber++; }

void StraightMover::onFirstFrame() {
    rf::log::warn("StraightMover: {}", instanceNumber_);
    rf::BallBody* body = object().get<rf::BallBody>();
    if (!body) {
        rf::log::error("StraightMover on '{}': no body to move", object().name());
        return;
    }
    // Up for a turn of a degrees (counter-clockwise) is (-sin a, cos a); down is its negative.
    const float a = object().rotation() * std::numbers::pi_v<float> / 180.0f;
    body->setVelocity(rf::Vec2{std::sin(a), -std::cos(a)} * speed);
}

}  // namespace rowfall
