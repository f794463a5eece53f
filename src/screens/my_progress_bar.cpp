/*
 * Advances a percentage by game time each frame and ends the offer when it reaches 100.
 * StartCountDown arms it from zero; StopCountDown disarms it without closing the window or telling
 * the listener.
 */
#include "screens/my_progress_bar.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "screens/modal_listener.h"

namespace rowfall {

void MyProgressBar::StartCountDown() {
    currentPercent = 0.0f;
    isOn = true;
}

void MyProgressBar::StopCountDown() {
    currentPercent = 0.0f;
    isOn = false;
}

void MyProgressBar::onFirstFrame() {
    if (!ModalWindow) rf::log::error("Not attached Window");
}

void MyProgressBar::onFrame() {
    if (!isOn) return;
    engine().noteMotion(rf::Motion::Lively);  // the bar fills smoothly
    // A frame of 0.02 s of game time adds 1.5 percent.
    currentPercent += kPercentPerSecond * engine().time().delta();
    show();
    if (currentPercent >= 100.0f && ModalWindow) {
        // Switched off before the window and the listener are called, so the end is told once and
        // a StartCountDown made from within those calls would hold.
        isOn = false;
        ModalWindow->close();
        if (rowfall::ModalListener* listener = ModalListener.get()) {
            listener->ProgressBarClosed();
        } else {
            rf::log::error("MyProgressBar: no ModalListener to tell that the count-down ended");
        }
    }
}

void MyProgressBar::show() const {
    // At 45 percent the fill is 0.55 and the count is 5 - 2 = 3. Past 100 both stop at 0.
    if (rf::SceneObject* bar = loadingBar.get()) {
        if (auto* image = bar->get<rf::UiImage>())
            image->fillAmount = std::clamp(1.0f - currentPercent / 100.0f, 0.0f, 1.0f);
    }
    if (rf::SceneObject* text = textPercent.get()) {
        // 5 for the first fifth, then 4, 3, 2, 1, and 0 in the frame that ends it.
        const int count = std::max(0, 5 - static_cast<int>(std::floor(currentPercent / 20.0f)));
        if (auto* label = text->get<rf::UiLabel>()) label->text = std::to_string(count);
    }
}

void MyProgressBar::report(rf::StateReport& r) const {
    r.object["isOn"] = isOn;
    r.object["currentPercent"] = currentPercent;
}

}  // namespace rowfall
