#pragma once
// Routines: C++20 coroutines owned by a component that wait for the next frame or for seconds of
// game time and resume in the frame loop's routine pass.
//
//   rf::Routine Volley::fire() {
//       for (int i = 0; i < n; ++i) { launch(i); co_await rf::waitSeconds(0.04f); }
//   }
//   startRoutine(fire());
//
// A routine runs synchronously up to its first co_await when started. It stops (its frame is
// destroyed) when it finishes, when its owner calls stopRoutine/stopAllRoutines, and when the owner's
// object is destroyed or deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace rf {

enum class WaitKind : std::uint8_t { None, Frame, ScaledSeconds, UnscaledSeconds };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0.0;       // absolute time on the clock named by `wait`
        std::uint64_t frame = 0;  // frame in which a frame wait began

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }
    [[nodiscard]] promise_type& promise() const { return handle_.promise(); }
    [[nodiscard]] Handle handle() const { return handle_; }
    void resume() {
        if (handle_ && !handle_.done()) handle_.resume();
    }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

  private:
    Handle handle_{};
};

namespace detail {
double scaledNow();
double unscaledNow();
std::uint64_t frameNow();
}  // namespace detail

/// Suspends until the next frame's routine pass.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Frame;
        h.promise().frame = detail::frameNow();
    }
    void await_resume() const noexcept {}
};

/// Suspends for `seconds` of game (scaled) time; never resumes while the time scale is 0.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::ScaledSeconds;
        h.promise().until = detail::scaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

/// Suspends for `seconds` of real (unscaled) time.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::UnscaledSeconds;
        h.promise().until = detail::unscaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

inline WaitFrame nextFrame() { return {}; }
inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealSeconds waitRealSeconds(float s) { return {s}; }

}  // namespace rf
