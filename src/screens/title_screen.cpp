#include "screens/title_screen.h"

#include "foundation/ag.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"

namespace rowfall {

void TitleScreen::Continue() {
    if (leaving_) return;
    leaving_ = true;
    engine().loadScene(AG::Scenes::Launcher);
}

void TitleScreen::onFirstFrame() { engine().time().setScale(1.0f); }

void TitleScreen::onFrame() {
    const rf::Input& in = engine().input();
    // Real time: the title card must not wait on a time scale some earlier scene left at 0.
    shown_ += engine().time().unscaledDelta();
    const bool key = in.backPressed() || in.confirmPressed();
    if (key || in.pointerPressed() || shown_ >= kShowSeconds) Continue();
}

}  // namespace rowfall
