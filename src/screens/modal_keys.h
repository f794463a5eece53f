#pragma once
// ModalKeys: the keyboard and the controller for a modal window. While its window is the one on
// top, Enter, Space or A presses the window's confirm button and Escape or B its cancel button
// (Left and Right, the d-pad or the stick turn pages where there are some), exactly as a click on
// them would.
//
// Escape belongs to the top window while one is open; a screen's own Escape handling (pause, go
// back) should act only when rf::uiSystem().topWindow() is null.
#include "platform/scene/object.h"

namespace rowfall {

class ModalKeys : public rf::Script<ModalKeys> {
  public:
    /// Objects with a UiButton; any may be empty. A button that is inactive or not interactable
    /// ignores its key.
    rf::Ref<rf::SceneObject> confirm;
    rf::Ref<rf::SceneObject> cancel;
    rf::Ref<rf::SceneObject> previous;
    rf::Ref<rf::SceneObject> next;

    /** every frame: presses the button of a key pressed this frame, if this window is on top */
    void onFrame() override;

  private:
    static bool press(const rf::Ref<rf::SceneObject>& button);
};

}  // namespace rowfall
