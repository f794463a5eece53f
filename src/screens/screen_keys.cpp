#include "screens/screen_keys.h"

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

void ScreenKeys::onFrame() {
    const rf::Input& in = engine().input();
    if (!in.anyPressed()) return;
    // A window closed by this very press still counts as on top until the frame ends.
    if (rf::uiSystem().topWindow()) return;
    if (in.backPressed()) {
        if (back) back();
    } else if (in.confirmPressed()) {
        // The focused button takes Enter when the screen has one (it starts on the main action).
        if (confirm && !rf::uiSystem().focusTakesConfirm()) confirm();
    }
    for (const auto& [key, action] : shortcuts)
        if (in.keyPressed(key) && action) action();
    for (const auto& [bound, action] : actions)
        if (in.actionPressed(bound) && action) action();
}

}  // namespace rowfall
