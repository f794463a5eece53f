#pragma once
// The shot of a volley, as values the game manager owns: where its balls leave to and how fast
// they fly. The aim hands the direction to GM::Fire; the balls read both through their game manager.
#include "platform/core/math.h"

namespace rowfall {

/// The ball speed at the start of every round, in world units per second.
inline constexpr float kInitialBallSpeed = 15.0f;
/// What one press of the speed-up tab adds to the speed, and the fastest it goes: three steps in all.
inline constexpr float kBallSpeedStep = 10.0f;
inline constexpr float kMaxBallSpeed = 35.0f;

struct Shot {
    /// The launch direction of every ball of the volley: a unit vector with y > 0. Straight up until
    /// the first aim.
    rf::Vec2 direction{0.0f, 1.0f};
    /// The speed of every flying ball: raised by the accelerator, back to the initial speed at the end
    /// of every round and whenever a ball is created.
    float speed = kInitialBallSpeed;
};

}  // namespace rowfall
