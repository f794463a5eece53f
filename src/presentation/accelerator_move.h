#pragma once
// AcceleratorMove: slides the speed-up button between its hidden and shown anchored x positions,
// 5 units a frame (so a full slide takes 35 frames, whatever the frame time). The game manager
// writes `slideIn`: true 2 s into a volley that is still running, false when the round ends.
//
// The button's UiRect should be anchored to the right edge of the screen with its pivot there, so
// that x = 100 puts it just off screen and x = -75 shows it.
#include "platform/core/math.h"
#include "platform/scene/object.h"
#include "round/round_interfaces.h"

namespace rf {
class UiRect;
}

namespace rowfall {

class AcceleratorMove : public rf::Script<AcceleratorMove, AcceleratorSlide> {
  public:
    static constexpr float kHiddenX = 100.0f;
    static constexpr float kShownX = -75.0f;
    static constexpr float kY = 300.0f;
    static constexpr float kStep = 5.0f;  // anchored units per frame

    /// Its own rectangle, taken in the first frame; without one the switch works and nothing moves.
    rf::Ref<rf::UiRect> rectT;
    /// The anchored position it is heading for (x follows the button, y is where it rides).
    rf::Vec2 target{kShownX, kY};

    void Show() { slideIn = true; }
    void Hide() { slideIn = false; }

    /** first frame: the button is placed hidden, at (100, 300) */
    void onFirstFrame() override;
    /** every frame: one step towards the shown or the hidden position, resting at either end */
    void onFrame() override;
    void report(rf::StateReport& r) const override;
};

}  // namespace rowfall
