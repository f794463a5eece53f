#pragma once
// InputHint: keeps the UiLabel on its object naming the keys or buttons of the device the player
// used last. `hint` is the label's text with {fire}, {collect}, {pause}, {booster1}, {booster2},
// {confirm}, {back} and {aim} standing for them (glyphs.h), so a hint switches from "Space" to "A"
// (or the cross of a PlayStation pad) in the very frame the controller is used, and back.
#include <string>

#include "platform/scene/object.h"

namespace rf {

class InputHint : public Script<InputHint> {
  public:
    InputHint() = default;
    explicit InputHint(std::string text) : hint(std::move(text)) {}

    std::string hint;

    /** shows the hint at once */
    void onCreate() override { refresh(); }
    /** every frame: the glyphs of the device used last */
    void onFrame() override { refresh(); }

  private:
    void refresh();
};

}  // namespace rf
