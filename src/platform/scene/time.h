#pragma once
// The game clock: scaled and unscaled frame time, the time scale and the frame counter.
#include <cstdint>

namespace rf {

class Time {
  public:
    /// Seconds of game time in this frame (the fixed step inside physics-step hooks); 0 while paused.
    [[nodiscard]] float delta() const { return inPhysicsStep_ ? fixedDelta_ : delta_; }
    /// Real seconds of this frame, whatever the time scale.
    [[nodiscard]] float unscaledDelta() const { return unscaledDelta_; }
    [[nodiscard]] float scale() const { return scale_; }
    /// 1 plays normally, 0 stops physics, game-time waits, delayed calls and tweens.
    void setScale(float s) { scale_ = s < 0.0f ? 0.0f : s; }
    [[nodiscard]] double now() const { return scaledTime_; }
    [[nodiscard]] double unscaledNow() const { return unscaledTime_; }
    [[nodiscard]] float fixedDelta() const { return fixedDelta_; }
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    /// Held, game time stands still whatever the scale, as for an app covered by a full-screen
    /// video; the scale the game set is kept and applies again once released.
    void setHeld(bool held) { held_ = held; }
    [[nodiscard]] bool held() const { return held_; }

  private:
    friend class Engine;
    float delta_ = 0.0f;
    float unscaledDelta_ = 0.0f;
    float scale_ = 1.0f;
    float fixedDelta_ = 1.0f / 120.0f;
    double scaledTime_ = 0.0;
    double unscaledTime_ = 0.0;
    std::uint64_t frame_ = 0;
    bool inPhysicsStep_ = false;
    bool held_ = false;
};

}  // namespace rf
