#pragma once
// CircleRenderer: traces the right half of an ellipse, from (0, yradius) through (xradius, 0) to
// (0, -yradius), as a line of `segments` + 1 points in the object's local coordinates.
//
// PathLine is the many-point line it draws with (rf::LineRenderer holds two points only).
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render.h"
#include "platform/scene/object.h"

namespace rowfall {

/// A line through any number of points, with a width that may vary along its length.
class PathLine : public rf::Script<PathLine, rf::Drawable> {
  public:
    /// One key of the width curve: the width at `t` (0 at the first point, 1 at the last).
    struct WidthKey {
        float t = 0.0f;
        float width = 1.0f;
    };

    std::vector<rf::Vec3> points;
    bool useWorldSpace = true;  // else the points are in the object's local coordinates
    std::vector<WidthKey> widthCurve{{0.0f, 1.0f}, {1.0f, 1.0f}};
    float widthMultiplier = 0.05f;  // world units
    rf::Color color{1.0f, 1.0f, 1.0f, 0.8f};

    [[nodiscard]] int positionCount() const { return static_cast<int>(points.size()); }
    /// Resizes the point list (a negative count empties it); new points sit at the origin.
    void setPositionCount(int count);
    /// Sets one point; an index outside the list is ignored.
    void setPosition(int index, rf::Vec3 p);
    /// The width at `t` along the line: the curve's keys joined by straight pieces, times the multiplier.
    [[nodiscard]] float widthAt(float t) const;
    /// A point in world units, whatever the space it is stored in.
    [[nodiscard]] rf::Vec2 worldPoint(int index) const;

    void draw(const rf::DrawContext& ctx) override;
};

class CircleRenderer : public rf::Script<CircleRenderer> {
  public:
    // Set in the scene.
    int segments = 16;
    float xradius = 1.0f;
    float yradius = 1.0f;
    /// The line on this object: found at creation (added if the scene gave none).
    rf::Ref<PathLine> line;

    /** creation: takes the line, switches it to local coordinates with segments + 1 points, fires */
    void onCreate() override;
    /// Places the points on the half ellipse.
    void Fire();
    /// Makes the line's width constant along its length.
    void Reduce();
};

}  // namespace rowfall
