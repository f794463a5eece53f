/*
 * Attaches a game manager to its own object at creation and afterwards works with whichever one is
 * current. onCreate makes the choice once, from AG::GameMode(); AdClosed looks the manager up
 * through GM::getInstance(), not on the object. ShowBuyConfirmModal keeps nothing here: the
 * caller's callbacks go to the window's ModalListener.
 */
#include "screens/start_launcher.h"

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "round/gm.h"
#include "round/normal_gm.h"
#include "screens/modal_holders.h"
#include "screens/modal_listener.h"

namespace rowfall {

void StartLauncher::onCreate() {
    LauncherBase::onCreate();
    // A manager already attached wins over the mode, so this object does not get a second one.
    if (object().get<GM>()) {
        rf::log::warn("There should be one gm for development purposes. Use attached one. Remove for release!");
        return;
    }
    if (AG::GameMode() == AG::GAME_MODE::DAILY_CHALLANGE_MODE) {
        // Tested first because calling an empty std::function throws.
        if (addDailyGameManager) {
            addDailyGameManager(object());
        } else {
            rf::log::error("StartLauncher: the scene gave no daily game manager; the scene has no game");
        }
        return;
    }
    object().add<NormalGM>();
}

void StartLauncher::AdClosed() {
    if (GM* g = GM::getInstance()) {
        // A game that is over stays over: GM::ResumeGame keeps it so.
        g->ResumeGame();
    } else {
        rf::log::error("StartLauncher.AdClosed: there is no game manager");
    }
}

void StartLauncher::ShowBuyConfirmModal(const std::string& title, int cost, rf::SpriteId sprite, const ModalOK& method,
                                        const ModalClose& closeMethod) {
    rf::SceneObject* window = BuyConfirmModal.get();
    auto* holder = window ? window->get<BuyConfirmHolder>() : nullptr;
    auto* listener = window ? window->get<ModalListener>() : nullptr;
    auto* modal = window ? window->get<rf::ModalWindow>() : nullptr;
    // All parts are checked before any is written, so the window is never left half filled.
    if (!holder || !listener || !modal) {
        // Declined at once, so a game paused for the purchase does not stay paused.
        rf::log::error("StartLauncher.ShowBuyConfirmModal: the purchase window is missing; '{}' declined", title);
        if (closeMethod) closeMethod();
        return;
    }
    if (rf::UiLabel* l = holder->nameText.get()) l->text = title;
    if (rf::UiLabel* l = holder->costText.get()) l->text = std::to_string(cost);
    // A booster's window opens only when the stars pay for it.
    holder->ShowAffordable(true);
    if (rf::UiImage* image = holder->image.get()) {
        image->sprite = sprite;
        image->color = rf::Color{0.0f, 0.0f, 0.0f, 1.0f};
    }
    // Both callbacks are replaced before the window opens, so an answer cannot run those of an
    // earlier purchase.
    listener->OKMethod = method;
    listener->closeMethod = closeMethod;
    modal->open();
}

}  // namespace rowfall
