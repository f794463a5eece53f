#pragma once
// The modal window kit. A ModalWindow sits on a window's root object, under a UiCanvas. The root
// stays active (the game finds windows by name among active objects); while the window is closed
// its children are inactive and nothing of it is drawn.
//
//   open():  children active, a dim backdrop over everything below (which then gets no input), and
//            a pop-in from 0.85 to full size (OutBack, 0.22 s)
//   close(): the backdrop fades while the window, still solid, shrinks away (0.15 s); then the
//            children go inactive. A solid window never lets the game behind it show through, so
//            a game that resumes as the window closes does not draw its balls across the window.
//
// Both animations run on real time, so they play while the game's time scale is 0. Requests are
// applied at the end of the frame in which they are made (the UI system's pass at the latest), in
// the order made; isOpen() tells the requested state at once. The most recently opened window is
// drawn on top and takes the input alone.
#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/scene/object.h"
#include "platform/tween/tween.h"

namespace rf {

class ModalWindow : public Script<ModalWindow> {
  public:
    ModalWindow() = default;
    /// Copies the settings; a copy starts closed.
    ModalWindow(const ModalWindow& o);

    Color backdropColor{0.02f, 0.03f, 0.08f, 0.62f};
    /// A tap on the backdrop closes the window.
    bool closeOnBackdrop = false;
    /// An open window of higher priority takes the input before every window of lower priority,
    /// whenever it was opened (a full-screen video stays on top of windows opened under it).
    int priority = 0;
    /// The keyboard's focus walks its buttons while it is on top; off for a window that handles
    /// every key itself.
    bool focusWalk = true;
    float openSeconds = 0.22f;
    float closeSeconds = 0.15f;
    /// Called when the pop-in has finished, and when the window has closed.
    std::function<void()> onOpened;
    std::function<void()> onClosed;

    /// Opens the window (children active, pop-in); nothing if it is open already.
    void open();
    /// Closes it (scale-out, then children inactive); nothing if it is closed already.
    void close();
    /// The requested state: true from open() until close().
    [[nodiscard]] bool isOpen() const;
    /// Something of the window shows: open, opening or still closing.
    [[nodiscard]] bool visible() const { return phase_ != Phase::Closed; }
    /// Being closed but still animating.
    [[nodiscard]] bool closing() const { return phase_ == Phase::Closing; }
    /// 0 closed .. 1 fully shown: the backdrop's opacity, and the window's while it opens.
    [[nodiscard]] float visibility() const { return visibility_; }
    /// The window's own opacity: as visibility() while opening, full while closing.
    [[nodiscard]] float windowOpacity() const { return phase_ == Phase::Closing ? 1.0f : visibility_; }
    /// Orders open windows: the latest open() has the highest value.
    [[nodiscard]] std::uint64_t openOrder() const { return openOrder_; }

    /** hides the children when the window starts closed */
    void onCreate() override;
    /** hides children added after the component, while closed */
    void onFirstFrame() override;
    /** applies a request made this frame */
    void onAfterFrame() override;
    void onDestroy() override;
    void report(StateReport& r) const override;

    /// Applies the pending request, if any (called by the UI system and at the frame's end).
    void applyRequest();
    /// An open() or close() waits for applyRequest().
    [[nodiscard]] bool requestPending() const { return request_ != Request::None; }

  private:
    enum class Phase { Closed, Opening, Open, Closing };
    enum class Request { None, Open, Close };
    void setChildrenActive(bool on);
    void startOpening();
    void startClosing();
    void stopAnimation();

    Phase phase_ = Phase::Closed;
    Request request_ = Request::None;
    std::uint64_t openOrder_ = 0;
    Tween animation_;
    float visibility_ = 0.0f;
    float shownScale_ = 1.0f;  // the animated share of the root's scale
    Vec3 baseScale_{1.0f, 1.0f, 1.0f};
};

}  // namespace rf
