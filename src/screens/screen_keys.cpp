#include "screens/screen_keys.h"

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

void ScreenKeys::onFrame() {
    if (rf::uiSystem().topWindow() || windowWasOnTop_) return;
    const rf::Input& in = engine().input();
    if (in.keyPressed(rf::Key::Escape)) {
        if (back) back();
    } else if (in.keyPressed(rf::Key::Enter) || in.keyPressed(rf::Key::Space)) {
        if (confirm) confirm();
    }
}

void ScreenKeys::onAfterFrame() { windowWasOnTop_ = rf::uiSystem().topWindow() != nullptr; }
