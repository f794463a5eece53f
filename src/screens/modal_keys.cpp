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
    if (!in.anyPressed()) return;
    const bool left = in.navPressed(rf::NavDirection::Left);
    const bool right = in.navPressed(rf::NavDirection::Right);
    if (!in.backPressed() && !in.confirmPressed() && !left && !right) return;
    auto* window = object().get<rf::ModalWindow>();
    if (!window || !window->isOpen() || rf::UiSystem::of(engine()).topWindow() != window) return;
    rf::UiSystem& ui = rf::UiSystem::of(engine());
    if (in.backPressed()) {
        (void)press(cancel);
    } else if (in.confirmPressed()) {
        // The focused button takes Enter when there is one (the window opens on its confirm).
        if (ui.focusTakesConfirm()) return;
        // On a paged window Enter turns the page until the last one, where confirm shows.
        if (!press(next)) (void)press(confirm);
    } else if (previous || next) {
        // Left and Right turn the pages here; the focus stays where it is.
        ui.claimNavigation();
        (void)press(left ? previous : next);
    }
}

void ModalKeys::onFirstFrame() {
    // The focus starts on the window's confirm (a key never throws progress away there), and on a
    // paged window on the page turner until the last page.
    for (rf::SceneObject* o : {confirm.get(), next.get()})
        if (rf::UiButton* b = o ? o->get<rf::UiButton>() : nullptr) b->focusFirst = true;
}

}  // namespace rowfall
