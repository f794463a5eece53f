#pragma once
// DottedLine: the predicted flight path of the aim, drawn as a row of small dots at a fixed spacing
// along straight stretches. The aim fills `positions` every frame the pointer is held and asks for
// the dots to be drawn; the next physics step clears both the points and the dots, so what shows is
// always the latest aim.
#include <cstddef>
#include <vector>

#include "foundation/run_instance.h"
#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/scene/object.h"

namespace rowfall {

namespace DottedLine {

class DottedLine : public rf::Script<DottedLine> {
  public:
    /// Soft white, a little see-through, so the dots read over bricks of any colour.
    static constexpr rf::Color kDotColor{1.0f, 1.0f, 1.0f, 0.8f};
    /// Above the board, the balls and the bricks.
    static constexpr int kDotSortingOrder = 40;
    /// One stretch never gets more dots than this, whatever its length or Delta.
    static constexpr std::size_t kMaxDotsPerStretch = 1000;

    // Set in the scene.
    rf::SpriteId Dot = rf::SpriteShape::Circle;
    float Size = 0.12f;   // uniform scale of every dot
    float Delta = 0.35f;  // world units between neighbouring dots; must be > 0

    std::vector<rf::Vec2> positions;             // dots to draw, in the order they were added
    std::vector<rf::Ref<rf::SceneObject>> dots;  // dot objects shown now; owned and destroyed here

    /// The live DottedLine: the remembered one, or else the first active one in the loaded scenes
    /// (which may be none). Never creates one.
    [[nodiscard]] static DottedLine* Instance();

    /// Destroys the shown dots, then appends the stretch from `start` towards `end`.
    void DrawDottedLine(rf::Vec2 start, rf::Vec2 end);
    /// Appends the stretch from `start` towards `end`, destroying nothing.
    void DrawDottedLine2(rf::Vec2 start, rf::Vec2 end);
    /// Creates one dot object per stored point. Keeps the points (the next physics step clears them).
    void Render();
    void TriggerRender();
    /// Destroys every shown dot (removed at the end of the frame); the points stay.
    void DestroyAllDots();
    /// A new dot: a child of this object showing `Dot`, scaled by `Size`.
    rf::SceneObject& GetOneDot();

    /** before every fixed physics step: clears the points and the dots of the last drawn aim */
    void onPhysicsStep() override;
    void report(rf::StateReport& r) const override;

  private:
    static rf::Ref<DottedLine>& instance() { return runInstance<DottedLine>(); }
    /// The points of one stretch: the first exactly at `start`, one every Delta, none at `end`.
    void appendStretch(rf::Vec2 start, rf::Vec2 end);
};

}  // namespace DottedLine

}  // namespace rowfall
