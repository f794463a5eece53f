#pragma once
// Rotater: turns its object about its own z axis by `speed` degrees per second of game time (so it
// stands still while the game is paused).
#include "platform/scene/object.h"

namespace rowfall {

class Rotater : public rf::Script<Rotater> {
  public:
    int speed = 50;

    /** after every frame's updates: one frame's worth of turn */
    void onAfterFrame() override;
};

}  // namespace rowfall
