#pragma once
// ScreenKeys: the keyboard of a screen when no window is on top. Escape runs `back` (a game pauses,
// other screens go back), Enter or Space runs `confirm` (the screen's main action), and a screen may
// add keys of its own (`shortcuts`: the game's C collects the balls). While a window
// is on top the keys are its own (ModalKeys), so one press never does both.
#include <functional>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/object.h"

namespace rowfall {

class ScreenKeys : public rf::Script<ScreenKeys> {
  public:
    /// Escape; may be empty.
    std::function<void()> back;
    /// Enter or Space; may be empty.
    std::function<void()> confirm;
    /// More keys of this screen and what each does.
    std::vector<std::pair<rf::Key, std::function<void()>>> shortcuts;

    /** every frame: runs the action of a key pressed this frame, if no window is on top */
    void onFrame() override;
};

}  // namespace rowfall
