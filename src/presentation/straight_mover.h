#pragma once
// StraightMover: launches its object in a straight line. When the scene starts, the ball body on the
// object gets the velocity `speed` along the object's own down direction (the negative of its up).
#include "platform/scene/object.h"

namespace rowfall {

class StraightMover : public rf::Script<StraightMover> {
  public:
    /// World units per second (set in the scene).
    float speed = 0.0f;

    void onCreate() override;
    /** first frame: sets the body's velocity */
    void onFirstFrame() override;

  private:
    int instanceNumber_ = 0;  // for the log line: which mover this is
};

}  // namespace rowfall
