#pragma once
#include <string_view>
// The scripts of the line, guard and mirror pick-ups. Each stays on the board after its first ball,
// works for every further ball of the round, and is removed by the next advance once used
// (GM::moveAllOneStepForward reads isUsedAtLeastOnce).
//
//   FeatureCross   "FeatureHorizontal", "FeatureVertical", "FeatureCross": flashes its line; the
//                  game manager hits the bricks of its row and/or column
//   FeatureGuard   gives a ball one bounce off the bottom wall
//   FeatureMirror  splits a ball into two small ones, 45 degrees either side of its path
//
// Engine note: rf::Engine::clone copies fields as they are, so a handle set on a template would
// point into the template in every copy. FeatureCross therefore takes its line renderer from its
// own object in its first frame (and adds one when the template has none).
#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {
class LineRenderer;
}

namespace rowfall {

class Ball;
class GM;

/// "FeatureHorizontal" (horizontal), "FeatureVertical" (vertical) and "FeatureCross" (both).
class FeatureCross : public rf::Script<FeatureCross> {
  public:
    /// How long a hit keeps the line on screen, in game seconds.
    static constexpr float kLineShowTime = 0.3f;
    /// The horizontal line spans x = -5..5 (both board widths); the vertical one y = 10..-10.
    static constexpr float kHorizontalHalfLength = 5.0f;
    static constexpr float kVerticalHalfLength = 10.0f;
    /// The line lies in front of the board.
    static constexpr float kLineZ = -1.0f;
    /// Look of a line the script adds itself (a template may bring its own).
    static constexpr float kLineWidth = 0.14f;
    static constexpr int kLineSortingOrder = 40;

    bool isUsedAtLeastOnce = false;
    bool horizontal = false;  // set in the template
    bool vertical = false;    // set in the template
    /// The line on this object; taken (or made) in the first frame, hidden until a hit.
    rf::Ref<rf::LineRenderer> lineRenderer;

    /// A ball went through: the line shows for kLineShowTime from this hit, and the pick-up is used.
    void drawLine();
    /// Hides the line.
    void CloseLine();
    /// Whether the line is on screen now.
    [[nodiscard]] bool isLineShown() const;

    /** first frame: takes or makes the line, hides it and lays it along the column (vertical),
        then along the row (horizontal; with both flags the row line is the one drawn) */
    void onFirstFrame() override;
    /** after every frame's updates (the slide's tween has moved the pick-up by then): a
        horizontal line follows the row's current height */
    void onAfterFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    /// The line renderer, taken or made on first need (a hit may come before the first frame).
    rf::LineRenderer* line();
    void layHorizontal(rf::LineRenderer& l) const;
    CallId closeCall_ = 0;
};

/// "FeatureGuard": lets a ball bounce once off the bottom wall.
class FeatureGuard : public rf::Script<FeatureGuard> {
  public:
    bool isUsedAtLeastOnce = false;

    /// Marks the pick-up used; a ball whose guard is not yet spent this round carries one.
    void Guard(Ball& ball);
    void report(rf::StateReport& r) const override;
};

/// "FeatureMirror": splits a ball in two.
class FeatureMirror : public rf::Script<FeatureMirror> {
  public:
    /// The two halves leave 45 degrees either side of the ball's path.
    static constexpr float kSplitAngle = 45.0f;

    bool isUsedAtLeastOnce = false;
    /// The game this pick-up belongs to, handed over by its maker (GM::make): its pool gives the
    /// extra ball of a split.
    rf::Ref<GM> gameManager;

    /// Marks the pick-up used; a ball not yet split this round turns 45 degrees counter-clockwise
    /// and a pool ball of its game leaves from this pick-up 45 degrees clockwise, both at 0.7 scale.
    void Mirror(Ball& ball);
    void report(rf::StateReport& r) const override;
};

/// Puts the pick-up script a kind needs on its template: the line kinds get a FeatureCross with
/// their directions, the guard and the mirror their own scripts; ball and star pick-ups need none.
void addPickUpScript(rf::SceneObject& pickUp, std::string_view kind);

}  // namespace rowfall
