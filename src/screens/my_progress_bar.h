#pragma once
// MyProgressBar: the count-down of the continue offer ("One More Chance"). While on, it fills
// 75 percent per second of game time, shows the remaining whole count 5..1 and drains its bar; at
// 100 it switches itself off, closes the window and tells the window's listener, once.
//
// At the game-over time scale of 0.25 the player sees about 5.3 seconds, one count per 1.07 s; at
// time scale 0 (a message window over it) it stands still.
#include "platform/scene/object.h"

namespace rowfall {

class ModalListener;
}  // namespace rowfall

namespace rf {
class ModalWindow;
}

namespace rowfall {

class MyProgressBar : public rf::Script<MyProgressBar> {
  public:
    static constexpr float kPercentPerSecond = 75.0f;

    /// The bar: an object with an image widget whose fill shows the remaining time.
    rf::Ref<rf::SceneObject> loadingBar;
    /// An object with a label: the remaining whole count.
    rf::Ref<rf::SceneObject> textPercent;
    bool isOn = false;
    /// Elapsed part of the count-down, 0 to 100.
    float currentPercent = 0.0f;
    /// The window to close when the count-down ends.
    rf::Ref<rf::ModalWindow> ModalWindow;
    /// Told (ProgressBarClosed) when the count-down ends.
    rf::Ref<rowfall::ModalListener> ModalListener;

    void StartCountDown();
    void StopCountDown();

    /** scene start: reports a missing window (without one the count-down never ends) */
    void onFirstFrame() override;
    /** every frame while on: advance, draw, and end the count-down at 100 */
    void onFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    void show() const;
};

}  // namespace rowfall
