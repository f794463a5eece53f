#pragma once
// DangerBand: the bottom of the board turns red while a brick stands one or two rows from the end,
// so a player sees the game is about to end even when the pulsing numbers are small on the screen.
// A brick in the lowest row (the next advance ends the game) makes the band stronger and faster.
// It follows the board's place and width, whatever the window's size.
#include "platform/scene/object.h"

namespace rf {
class SpriteRenderer;
}

namespace rowfall {

class DangerBand : public rf::Script<DangerBand> {
  public:
    /// The rows from the bottom that count as danger: the pulse's rows.
    static constexpr int kRows = 2;
    static constexpr float kWarnAlpha = 0.14f;
    static constexpr float kAlarmAlpha = 0.26f;

    /// The band over the lowest rows and the line along its top (set in the scene).
    rf::Ref<rf::SpriteRenderer> band;
    rf::Ref<rf::SpriteRenderer> edge;

    /// The lowest row holding a brick among the danger rows, or -1.
    [[nodiscard]] int dangerRow() const { return dangerRow_; }

    /** after every frame's updates (the board moved, a brick broke): shows, places and pulses the band */
    void onAfterFrame() override;
    /** "dangerRow": the lowest danger row holding a brick, -1 for none */
    void report(rf::StateReport& r) const override;

  private:
    int dangerRow_ = -1;
};

}  // namespace rowfall
