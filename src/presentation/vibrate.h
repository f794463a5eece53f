#pragma once
// Vibrate: a pulse of a line's width. Started, the width grows by `incrementWidht` every
// `repeatRate` seconds of game time until it reaches `scaledWidth`, then shrinks the same way to
// `normalWidth`, and so on until stopped (from 0.15: four steps up to 0.35, four steps back down).
// Nothing in the game starts it; StartPlay and StopPlay are there to be bound to scene events.
#include "platform/render/render.h"
#include "platform/scene/object.h"

namespace rowfall {

class Vibrate : public rf::Script<Vibrate> {
  public:
    Vibrate() = default;
    /// A copy takes the settings; it is not pulsing (no repeating calls came with it).
    Vibrate(const Vibrate& o);

    /// The line that pulses (set in the scene).
    rf::Ref<rf::LineRenderer> pulsedLine;

    float width = 0.0f;
    bool isVibrating = false;
    float repeatRate = 0.1f;
    float incrementWidht = 0.05f;
    float normalWidth = 0.15f;
    float scaledWidth = 0.35f;

    /// Starts the pulse from the line's current start width; does nothing while already pulsing.
    void StartPlay();
    /// Ends the pulse and puts the line back to `normalWidth`.
    void StopPlay();

    void scaleUp();
    void scaleDown();
    /// Applies `width` to the line and turns the pulse round at either end.
    void updateWidth();

  private:
    void repeatUp();
    void repeatDown();
    void setLineWidth(float w);

    CallId upCall_ = 0;
    CallId downCall_ = 0;
};

}  // namespace rowfall
