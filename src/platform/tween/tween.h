#pragma once
// Tweens: move to, scale to and value tweens on scene objects, with duration, easing, delay, loop by
// restart and a completion call. They run on game time unless made unscaled, advance in the frame's
// routine pass, and stop by themselves when their object is removed.
//
//   rf::tween::moveTo(brick, target, 1.2f).ease(rf::Ease::Linear).onComplete([&] { landed(); });
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/engine.h"

namespace rf {

enum class Ease {
    Linear,
    InOutQuad,  // the default ease: gentle start and stop
    OutQuad,
    InQuad,
    OutBack,  // overshoots a little, for pop-in animations
    InOutSine,
};

[[nodiscard]] float applyEase(Ease ease, float t);

class TweenSystem;

/// A handle to a running tween; its setters configure it in place. Empty once the tween is over.
class Tween {
  public:
    Tween() = default;
    Tween& ease(Ease e);
    Tween& delay(float seconds);
    /// Restarts from the beginning `times` more times (-1: forever).
    Tween& loop(int times = -1);
    Tween& onComplete(std::function<void()> fn);
    /// Runs on real time: keeps going while the time scale is 0 (modal windows).
    Tween& unscaled();
    /// Slow decorative motion (a pulse): on a calm scene the window may draw it at a lower rate.
    Tween& gentle();
    [[nodiscard]] bool active() const;
    void cancel();
    [[nodiscard]] std::uint64_t id() const { return id_; }

  private:
    friend class TweenSystem;
    Tween(TweenSystem* system, std::uint64_t id) : system_(system), id_(id) {}
    TweenSystem* system_ = nullptr;
    std::uint64_t id_ = 0;
};

class TweenSystem : public EngineSystem {
  public:
    enum class Kind { Move, MoveLocal, Scale, Value };
    struct Entry {
        std::uint64_t id = 0;
        Kind kind = Kind::Move;
        std::weak_ptr<SceneObject> target;
        Vec3 from{}, to{};
        float duration = 0.0f;
        float elapsed = 0.0f;
        float delay = 0.0f;
        int loops = 0;
        bool started = false;
        bool unscaled = false;
        bool gentle = false;
        Ease ease = Ease::InOutQuad;
        std::function<void(float)> setter;  // value tweens
        std::function<void()> complete;
        bool dead = false;
    };

    Tween add(Entry e);
    Entry* find(std::uint64_t id);
    void cancelAll(const SceneObject& obj);
    [[nodiscard]] bool isTweening(const SceneObject& obj) const;
    void frameTick() override;
    [[nodiscard]] std::size_t count() const { return entries_.size(); }
    /// Reduced motion: every tween goes straight to its end (after its delay) and none loops, so
    /// nothing slides, pulses or shakes; what waits for a tween's end still gets it.
    bool reducedMotion = false;

  private:
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

namespace tween {
/// The tween system of the current engine (added on first use).
TweenSystem& system();
Tween moveTo(SceneObject& obj, Vec3 target, float duration);
Tween moveLocalTo(SceneObject& obj, Vec3 target, float duration);
Tween scaleTo(SceneObject& obj, Vec3 target, float duration);
/// Calls `setter` with values from `from` to `to`; stops with `owner`.
Tween value(SceneObject& owner, float from, float to, float duration, std::function<void(float)> setter);
void cancelAll(const SceneObject& obj);
bool isTweening(const SceneObject& obj);
/// The player asked for reduced motion: animations that only decorate (pulses) should rest.
bool reducedMotion();
}  // namespace tween

}  // namespace rf
