/*
 * Steps a button's anchored x towards one of two limits each frame, the side chosen by slideIn,
 * using the rectangle cached in the first frame.
 */
#include "presentation/accelerator_move.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/ui/ui_rect.h"

namespace rowfall {

void AcceleratorMove::onFirstFrame() {
    rectT = object().get<rf::UiRect>();
    if (rf::UiRect* rect = rectT.get()) {
        rect->anchoredPosition = {kHiddenX, kY};
    } else {
        rf::log::error("AcceleratorMove: '{}' has no UiRect; the button will not slide", object().name());
    }
    target = {kShownX, kY};
    rf::log::debug("AcceleratorMove.Start");
    // A Show() made before the first frame is undone here.
    slideIn = false;
}

void AcceleratorMove::onFrame() {
    rf::UiRect* rect = rectT.get();
    if (!rect) return;
    // Shown lies left of hidden, so sliding in subtracts; a switch midway turns back from the
    // current x.
    const float x = std::clamp(rect->anchoredPosition.x + (slideIn ? -kStep : kStep), kShownX, kHiddenX);
    target.x = x;
    rect->anchoredPosition = {x, target.y};
}

void AcceleratorMove::report(rf::StateReport& r) const {
    r.object["slideIn"] = slideIn;
    if (const rf::UiRect* rect = rectT.get()) r.object["acceleratorX"] = rect->anchoredPosition.x;
}

}  // namespace rowfall
