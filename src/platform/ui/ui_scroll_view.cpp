/*
 * Scrolls a content rect by keeping one number, offset, and writing it to the content's vertical
 * anchored position. A press records the pointer and offset, a drag past the threshold recomputes
 * the offset from that pair, keys step it, and each frame ends by clamping and applying it.
 */
#include "platform/ui/ui_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace rf {

float UiScrollView::maxOffset() const {
    const UiRect* view = object().get<UiRect>();
    const UiRect* c = content.get();
    if (!view || !c) return 0.0f;
    // Content 2000 tall in a view 1500 tall gives 500; shorter content gives 0 and cannot scroll.
    return std::max(0.0f, c->layoutRect().height() - view->layoutRect().height());
}

void UiScrollView::scrollTo(float value) {
    offset = std::clamp(value, 0.0f, maxOffset());
    apply();
}

void UiScrollView::apply() {
    if (UiRect* c = content.get()) c->anchoredPosition.y = offset;
}

void UiScrollView::onFrame() {
    const UiRect* view = object().get<UiRect>();
    if (!view) return;
    const Input& in = engine().input();
    const bool windowOpen = UiSystem::of(engine()).topWindow() != nullptr;
    if (in.pointerPressed()) {
        moved_ = false;
        tracking_ = !windowOpen && view->containsScreenPoint(in.pointerPosition());
        startY_ = in.pointerPosition().y;
        startOffset_ = offset;
    }
    if (tracking_ && (in.pointerHeld() || in.pointerReleased())) {
        const float dy = in.pointerPosition().y - startY_;
        // Stays set when the pointer comes back, and until the next press, so a button can still
        // ask after the release.
        if (std::fabs(dy) >= dragThresholdPx) moved_ = true;
        const UiCanvas* canvas = view->canvas();
        // Turns pixels into canvas units: 30 pixels at scale 1.5 scroll by 20.
        const float scale = canvas ? canvas->scale() : 1.0f;
        // Dragging up (y grows upward) pulls the content up: further down the list.
        if (moved_) offset = startOffset_ + dy / (scale > 0.0f ? scale : 1.0f);
        if (in.pointerReleased()) tracking_ = false;
    }
    if (!windowOpen) {
        if (in.navPressed(NavDirection::Down)) offset += keyStep;
        if (in.navPressed(NavDirection::Up)) offset -= keyStep;
    }
    offset = std::clamp(offset, 0.0f, maxOffset());
    apply();
}

void UiScrollView::report(StateReport& r) const {
    r.object["scrollOffset"] = offset;
    r.object["scrollMax"] = maxOffset();
}

}  // namespace rf
