#pragma once
// The scripts of the line, guard and mirror pick-ups. Each stays on the board after its first ball
// and is removed by the next advance once used (GM::moveAllOneStepForward reads isUsedAtLeastOnce).
//
// Their effects (the flashing line and its hits, the guard, the mirror split) come with the pick-up
// issue; for now the game manager's handlers only mark them used, so the board behaves as it will.
#include "platform/scene/object.h"

/// "FeatureHorizontal" (horizontal), "FeatureVertical" (vertical) and "FeatureCross" (both).
class FeatureCross : public rf::Script<FeatureCross> {
public:
    bool isUsedAtLeastOnce = false;
    bool horizontal = false;  // set in the template
    bool vertical = false;    // set in the template

    void report(rf::StateReport& r) const override;
};

/// "FeatureGuard": lets a ball bounce once off the bottom wall.
class FeatureGuard : public rf::Script<FeatureGuard> {
public:
    bool isUsedAtLeastOnce = false;

    void report(rf::StateReport& r) const override;
};

/// "FeatureMirror": splits a ball in two.
class FeatureMirror : public rf::Script<FeatureMirror> {
public:
    bool isUsedAtLeastOnce = false;

    void report(rf::StateReport& r) const override;
};
