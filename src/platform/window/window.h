#pragma once
// Where frames are shown and input comes from. Two backends share this interface: an SDL window
// (events, a renderer, the real clock) and a headless twin that shows nothing, reads no events and
// runs on a fixed frame time, so a seeded script plays the same way every run. Screenshots work in
// both: the headless twin draws into an offscreen image.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/frame_pace.h"
#include "platform/core/math.h"

namespace rf {

class Input;
class Painter;

/// What the window reports besides input: the player closing it, the program going to the
/// background and coming back.
class WindowListener {
  public:
    virtual ~WindowListener() = default;
    /** the window was closed; the program should quit at the end of this frame */
    virtual void onWindowQuit() = 0;
    /** the window was minimised or restored, or the program left or regained the foreground */
    virtual void onWindowPause(bool paused) = 0;
};

struct WindowConfig {
    std::string title = "Rowfall";
    int width = 540;
    int height = 960;
    /// Opens fullscreen (on the desktop's own mode) instead of as a window.
    bool fullscreen = false;
    /// Frame time of the headless twin, which has no clock to follow.
    float headlessFrameSeconds = 1.0f / 60.0f;
    /// When not empty, the headless twin's frame times instead, in turn and from the start again:
    /// the uneven frames of a real window, repeatable.
    std::vector<float> headlessFrameSequence;
};

/// What happens to a desktop window besides input.
enum class WindowEvent { FocusLost, FocusGained, Minimised, Restored };

/// The program is in the background while its window has lost the focus or is minimised. Turns the
/// window's events into changes of that, so a minimise (which also takes the focus) pauses once.
class BackgroundTracker {
  public:
    /// The new background state if `event` changed it.
    [[nodiscard]] std::optional<bool> apply(WindowEvent event) {
        const bool before = background();
        if (event == WindowEvent::FocusLost) focused_ = false;
        if (event == WindowEvent::FocusGained) focused_ = true;
        if (event == WindowEvent::Minimised) minimised_ = true;
        if (event == WindowEvent::Restored) minimised_ = false;
        if (background() == before) return std::nullopt;
        return background();
    }
    [[nodiscard]] bool background() const { return !focused_ || minimised_; }

  private:
    bool focused_ = true;
    bool minimised_ = false;
};

/// Where a point of the window (SDL's window coordinates, origin top-left) lands among the pixels
/// drawn (origin bottom-left, y up). On a high-density display the renderer draws more pixels than
/// the window has coordinates (`outputPx` over `windowSize`, 2 on a 2x screen), so the game draws at
/// the display's own density and a click lands where it shows.
[[nodiscard]] inline Vec2 windowToOutput(Vec2 point, Vec2 windowSize, Vec2 outputPx) {
    const float sx = windowSize.x > 0.0f ? outputPx.x / windowSize.x : 1.0f;
    const float sy = windowSize.y > 0.0f ? outputPx.y / windowSize.y : 1.0f;
    return {point.x * sx, outputPx.y - point.y * sy};
}

class Window {
  public:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] virtual bool headless() const = 0;

    /**
     * Hands the events that arrived since the last call to `input` (pointer in engine pixels, origin
     * bottom-left and y up; keys; the drawable size) and to `listener`. Call once a frame, before
     * the frame runs. The headless twin reads nothing.
     */
    virtual void pumpEvents(Input& input, WindowListener& listener) = 0;

    /** seconds since the previous call, clamped so that a stall does not jump the game; fixed headless */
    virtual float frameSeconds() = 0;

    /** the painter for the visible frame; null when nothing is shown */
    [[nodiscard]] virtual Painter* painter() = 0;

    /** shows what was drawn with painter() since the last call */
    virtual void present() = 0;

    /**
     * The motion of the frame about to be shown: present() then waits for the next frame as
     * FramePace says (fewer frames for gentle motion, a rest when nothing moves, input ending the
     * wait). The headless twin never waits.
     */
    virtual void setMotion(Motion motion) { (void)motion; }
    /** the engine frames the next frame stands for (its frameSeconds() covers them all); 1 headless */
    [[nodiscard]] virtual int framesDue() const { return 1; }

    /**
     * Makes the window `width` x `height` pixels, as a player dragging its edge would; the input
     * sees the new size at the next pumpEvents (the headless twin sets it at once). False with
     * `error` set when the window keeps another size.
     */
    virtual bool resize(Input& input, int width, int height, std::string& error) = 0;

    /// Fullscreen or a window; F11 and Alt+Enter switch it in the SDL window.
    [[nodiscard]] virtual bool fullscreen() const = 0;
    virtual void setFullscreen(bool on) = 0;

    /** as if `event` had happened to the window (scripts use it): the listener hears at the next pumpEvents */
    virtual void simulate(WindowEvent event) = 0;

    /**
     * Draws one frame with `draw` and writes it to `path` as PNG. The window draws at its own size;
     * the headless twin into an offscreen image of `size` pixels. False with `error` set on failure.
     */
    [[nodiscard]] virtual bool screenshot(Vec2 size, const std::function<void(Painter&)>& draw, const std::string& path,
                                          std::string& error) = 0;
};

/// Makes the process ready for an SDL window; call it before any other thread starts (it sets
/// environment variables), in a program that will open one.
void prepareProcessForSdlWindow();

/// An SDL window with a renderer (accelerated, else software), reading the first game controller
/// too (Gamepads) at every pumpEvents. Null, with the reason in `error`,
/// when SDL cannot open one.
[[nodiscard]] std::unique_ptr<Window> openSdlWindow(const WindowConfig& config, std::string& error);

/// The headless twin: nothing shown, no events, a fixed frame time.
[[nodiscard]] std::unique_ptr<Window> makeHeadlessWindow(const WindowConfig& config);

}  // namespace rf
