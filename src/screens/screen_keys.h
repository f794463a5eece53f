#pragma once
// ScreenKeys: the keyboard of a screen when no window is on top. Escape runs `back` (a game pauses,
// other screens go back), Enter or Space runs `confirm` (the screen's main action). While a window
// is on top its own keys (ModalKeys) have them; a key that closed a window in this frame or the one
// before is not taken as a second press here.
#include <functional>

#include "platform/scene/object.h"

class ScreenKeys : public rf::Script<ScreenKeys> {
public:
    /// Escape; may be empty.
    std::function<void()> back;
    /// Enter or Space; may be empty.
    std::function<void()> confirm;

    /** every frame: runs the action of a key pressed this frame, if no window was on top */
    void onFrame() override;
    /** remembers whether a window was on top at the end of this frame */
    void onAfterFrame() override;

private:
    bool windowWasOnTop_ = false;
};
