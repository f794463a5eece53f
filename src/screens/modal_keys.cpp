#include "screens/modal_keys.h"

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

bool ModalKeys::press(const rf::Ref<rf::SceneObject>& button) {
    rf::SceneObject* o = button.get();
    if (!o) return false;
    rf::UiButton* b = o->get<rf::UiButton>();
    if (!b || !b->clickable() || !b->onClick) return false;
    const auto click = b->onClick;  // the click may rebuild the button
    click();
    return true;
}

void ModalKeys::onFrame() {
    const rf::Input& in = engine().input();
    const bool left = in.navPressed(rf::NavDirection::Left);
    const bool right = in.navPressed(rf::NavDirection::Right);
    if (!in.backPressed() && !in.confirmPressed() && !left && !right) return;
    auto* window = object().get<rf::ModalWindow>();
    if (!window || !window->isOpen() || rf::UiSystem::of(engine()).topWindow() != window) return;
    if (in.backPressed()) {
        (void)press(cancel);
    } else if (in.confirmPressed()) {
        // On a paged window Enter turns the page until the last one, where confirm shows.
        if (!press(next)) (void)press(confirm);
    } else if (left) {
        (void)press(previous);
    } else {
        (void)press(next);
    }
}

}  // namespace rowfall
