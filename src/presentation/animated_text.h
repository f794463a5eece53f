#pragma once
// AnimatedText: types its label out. When the scene starts it takes the label's text, empties the
// label, then adds the text back one character (a whole UTF-8 sequence) at a time, waiting one frame
// and then `letterPaused` seconds of game time after each.
#include <string>

#include "platform/scene/object.h"
#include "platform/scene/routine.h"

namespace rf {
class UiLabel;
}

namespace rowfall {

class AnimatedText : public rf::Script<AnimatedText> {
  public:
    /// Seconds of game time between letters, after the one-frame wait.
    float letterPaused = 0.01f;

    /** first frame: takes the text of the label on this object and starts typing it */
    void onFirstFrame() override;
    /** every frame while typing: letters come every frame, so the window draws every frame */
    void onFrame() override;

    /// Whether letters are still to come.
    [[nodiscard]] bool typing() const { return typing_; }

  private:
    rf::Routine TypeText();

    std::string message;
    rf::Ref<rf::UiLabel> textComp;
    bool typing_ = false;
};

}  // namespace rowfall
