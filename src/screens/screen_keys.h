#pragma once
// ScreenKeys: the keyboard and the controller of a screen when no window is on top. Escape or B
// runs `back` (a game pauses, other screens go back), Enter, Space or A runs `confirm` (the screen's
// main action), and a screen may add keys of its own (`shortcuts`) and bound actions (`actions`:
// the game's collect, pause and boosters). While a window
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
    /// What this screen does for the player's bound actions (the key and the controller button the
    /// player chose for collect, pause, the boosters).
    std::vector<std::pair<rf::Action, std::function<void()>>> actions;

    /** every frame: runs the action of a key pressed this frame, if no window is on top */
    void onFrame() override;
};

}  // namespace rowfall
