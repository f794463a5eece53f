/*
 * Checks the game mode once, at scene start, and for a daily challenge swaps the quit button's
 * caption and picture; a missing widget is logged and the other is still changed.
 */
#include "screens/pause_modal_controller.h"

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace rowfall {

void PauseModalController::onFirstFrame() {
    if (AG::GameMode() != AG::GAME_MODE::DAILY_CHALLANGE_MODE) return;
    if (rf::UiLabel* label = QuitText.get()) {
        label->text = "Quit";
    } else {
        rf::log::error("PauseModalController: QuitText is null!");
    }
    if (rf::UiImage* image = QuitImage.get()) {
        image->sprite = QuitSprite;
    } else {
        rf::log::error("PauseModalController: QuitImage is null!");
    }
}

}  // namespace rowfall
