/*
 * Moves a window through its four phases. open() and close() only record a request; applyRequest()
 * later turns it into a phase change and starts a value tween on the window's object. The tween's
 * setter drives scale and visibility, and its completion call sets the final phase, then calls the
 * game's handler. An animation starts from the current shownScale_ and visibility_, so reversing
 * one midway causes no jump.
 */
#include "platform/ui/modal_window.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/ui/ui_system.h"

namespace rf {

namespace {
constexpr float kClosedScale = 0.85f;
constexpr float kClosingScale = 0.5f;  // where a closing window has shrunk to when it vanishes
// Orders open requests across every window of the process.
std::uint64_t gOpenRequests = 0;
}  // namespace

// Phase, request and animation handle keep their defaults. A copied handle would carry the same
// tween id, and the copy could then cancel the original's animation.
ModalWindow::ModalWindow(const ModalWindow& o)
    : Script<ModalWindow>(o),
      backdropColor(o.backdropColor),
      closeOnBackdrop(o.closeOnBackdrop),
      priority(o.priority),
      focusWalk(o.focusWalk),
      openSeconds(o.openSeconds),
      closeSeconds(o.closeSeconds),
      onOpened(o.onOpened),
      onClosed(o.onClosed) {}

void ModalWindow::open() {
    if (isOpen()) return;
    request_ = Request::Open;
    // Counted at the request, so windows opened in the same frame stack in the order of their
    // open() calls.
    openOrder_ = ++gOpenRequests;
}

void ModalWindow::close() {
    if (!isOpen()) return;
    request_ = Request::Close;
}

bool ModalWindow::isOpen() const {
    // A pending request outranks the phase, so code that calls open() and asks at once gets true
    // although nothing has moved yet.
    if (request_ != Request::None) return request_ == Request::Open;
    return phase_ == Phase::Opening || phase_ == Phase::Open;
}

void ModalWindow::onCreate() {
    (void)UiSystem::of(engine());
    // An open() made before this point is still pending; its children are left as they are for
    // startOpening().
    if (phase_ == Phase::Closed && request_ != Request::Open) setChildrenActive(false);
}

void ModalWindow::onFirstFrame() {
    if (phase_ == Phase::Closed && request_ != Request::Open) setChildrenActive(false);
}

void ModalWindow::onAfterFrame() { applyRequest(); }

// The tween's functions capture this, so they must not run once the component is gone.
void ModalWindow::onDestroy() { stopAnimation(); }

void ModalWindow::report(StateReport& r) const { r.object["open"] = isOpen(); }

// The request is cleared first, so one made by a hook during the change is kept for the next call.
// Only the last request counts: open() then close() on a closed window arrives as Close, matches
// no phase and shows nothing.
void ModalWindow::applyRequest() {
    const Request r = request_;
    request_ = Request::None;
    if (r == Request::Open && (phase_ == Phase::Closed || phase_ == Phase::Closing)) startOpening();
    if (r == Request::Close && (phase_ == Phase::Open || phase_ == Phase::Opening)) startClosing();
}

void ModalWindow::setChildrenActive(bool on) {
    const std::vector<SceneObject*> children = object().children();  // hooks may add children
    for (SceneObject* c : children)
        if (!c->destroyed()) c->setActive(on);
}

// Cancelling drops the completion call too, so a pop-in cut short by close() does not call
// onOpened.
void ModalWindow::stopAnimation() {
    if (animation_.active()) animation_.cancel();
    animation_ = Tween{};
}

void ModalWindow::startOpening() {
    stopAnimation();
    if (phase_ == Phase::Closed) {
        // Read only from the closed state. While closing, the object's scale is the shrunken one,
        // and taking it as the base would leave the window smaller after each reversal.
        baseScale_ = object().localScale();
        visibility_ = 0.0f;
        shownScale_ = kClosedScale;
    }
    phase_ = Phase::Opening;
    setChildrenActive(true);
    object().setLocalScale(baseScale_ * shownScale_);  // the first frame drawn is already small

    const float fromScale = shownScale_, fromVisibility = visibility_;
    // The tween itself is linear because the setter eases p; the default ease would bend the curve
    // twice.
    animation_ = tween::value(object(), 0.0f, 1.0f, openSeconds,
                              [this, fromScale, fromVisibility](float p) {
                                  shownScale_ = lerp(fromScale, 1.0f, applyEase(Ease::OutBack, p));
                                  // Fades in faster than it grows: full visibility comes at p =
                                  // 0.625.
                                  visibility_ = lerp(fromVisibility, 1.0f, std::min(1.0f, p * 1.6f));
                                  object().setLocalScale(baseScale_ * shownScale_);
                              })
                     .ease(Ease::Linear)
                     .unscaled()
                     .onComplete([this] {
                         phase_ = Phase::Open;
                         shownScale_ = 1.0f;
                         visibility_ = 1.0f;
                         object().setLocalScale(baseScale_);
                         animation_ = Tween{};
                         if (onOpened) {
                             const auto fn = onOpened;  // the call may replace or remove it
                             fn();
                         }
                     });
}

void ModalWindow::startClosing() {
    stopAnimation();
    phase_ = Phase::Closing;
    const float fromScale = shownScale_, fromVisibility = visibility_;
    animation_ = tween::value(object(), 0.0f, 1.0f, closeSeconds,
                              [this, fromScale, fromVisibility](float p) {
                                  // From a fully open window, p = 0.5 gives a scale of 0.875 and a
                                  // visibility of 0.25.
                                  shownScale_ = lerp(fromScale, kClosingScale, applyEase(Ease::InQuad, p));
                                  visibility_ = fromVisibility * (1.0f - applyEase(Ease::OutQuad, p));
                                  object().setLocalScale(baseScale_ * shownScale_);
                              })
                     .ease(Ease::Linear)
                     .unscaled()
                     .onComplete([this] {
                         phase_ = Phase::Closed;
                         shownScale_ = 1.0f;
                         visibility_ = 0.0f;
                         // Puts the full scale back while the window is closed, so the next
                         // startOpening() reads the right base.
                         object().setLocalScale(baseScale_);
                         animation_ = Tween{};
                         setChildrenActive(false);
                         if (onClosed) {
                             const auto fn = onClosed;
                             fn();
                         }
                     });
}

}  // namespace rf
