#include "screens/screen_keys.h"

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

void ScreenKeys::onFrame() {
    // A window closed by this very press still counts as on top until the frame ends.
    if (rf::uiSystem().topWindow()) return;
    const rf::Input& in = engine().input();
    if (in.backPressed()) {
        if (back) back();
    } else if (in.confirmPressed()) {
        if (confirm) confirm();
    }
    for (const auto& [key, action] : shortcuts)
        if (in.keyPressed(key) && action) action();
    for (const auto& [bound, action] : actions)
        if (in.actionPressed(bound) && action) action();
}

}  // namespace rowfall
