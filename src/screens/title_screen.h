#pragma once
// TitleScreen: the short title card the program opens with. It moves on to the home screen after
// kShowSeconds of real time, or at once on a tap, a click or a key.
#include "platform/scene/object.h"

namespace rowfall {

class TitleScreen : public rf::Script<TitleScreen> {
  public:
    static constexpr float kShowSeconds = 1.6f;

    /// Loads the home screen; only the first call counts.
    void Continue();

    /** scene start: game time runs, whatever the previous scene left */
    void onFirstFrame() override;
    /** every frame: a press or a key, or the time being up, continues */
    void onFrame() override;

  private:
    float shown_ = 0.0f;
    bool leaving_ = false;
};

}  // namespace rowfall
