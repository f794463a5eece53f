/*
 * Draws a polyline of variable width and fills it with points on a half ellipse. CircleRenderer
 * sizes the PathLine once at creation, then Fire writes the points in local coordinates. At draw
 * time worldPoint converts them, so the curve follows the object's position, rotation and scale
 * without another Fire.
 */
#include "presentation/circle_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
void PathLine::setPositionCount(int count) { points.resize(static_cast<std::size_t>(std::max(count, 0))); }

void PathLine::setPosition(int index, rf::Vec3 p) {
    if (index < 0 || index >= positionCount()) return;
    points[static_cast<std::size_t>(index)] = p;
}

// Finds the first key at or after t and interpolates from the key before it, so the keys must be
// in ascending t. Keys (0, 1) and (1, 3) with multiplier 0.05 give 1.5 * 0.05 = 0.075 at t = 0.25.
// Outside the keys the end widths hold.
float PathLine::widthAt(float t) const {
    if (widthCurve.empty()) return widthMultiplier;
    if (t <= widthCurve.front().t) return widthCurve.front().width * widthMultiplier;
    for (std::size_t i = 1; i < widthCurve.size(); ++i) {
        const WidthKey& a = widthCurve[i - 1];
        const WidthKey& b = widthCurve[i];
        if (t > b.t) continue;
        const float span = b.t - a.t;
        // Two keys at nearly the same t would divide by almost zero; the later key's width is
        // taken instead.
        const float f = span > 1e-6f ? (t - a.t) / span : 1.0f;
        return rf::lerp(a.width, b.width, f) * widthMultiplier;
    }
    return widthCurve.back().width * widthMultiplier;
}

rf::Vec2 PathLine::worldPoint(int index) const {
    // Unlike setPosition, a bad index throws here.
    const rf::Vec3 p = points.at(static_cast<std::size_t>(index));
    if (useWorldSpace) return p.xy();
    const rf::SceneObject& o = object();
    const rf::Vec3 s = o.worldScale();
    return o.position().xy() + rf::rotated({p.x * s.x, p.y * s.y}, o.rotation());
}

void PathLine::draw(const rf::DrawContext& ctx) {
    const int n = positionCount();
    // Also keeps the divisor n - 1 below from being zero.
    if (n < 2) return;
    const float ppu = ctx.camera.pixelsPerUnit();
    rf::Vec2 previous = ctx.camera.worldToPixel(worldPoint(0));
    for (int i = 1; i < n; ++i) {
        const rf::Vec2 next = ctx.camera.worldToPixel(worldPoint(i));
        // Each piece takes the width at its middle; round caps hide the joins.
        const float t = (float(i) - 0.5f) / float(n - 1);
        ctx.painter.line(previous, next, widthAt(t) * ppu, color, true);
        previous = next;
    }
}

// ---------------------------------------------------------------------------------------------
void CircleRenderer::onCreate() {
    PathLine* l = object().get<PathLine>();
    if (l == nullptr) l = &object().add<PathLine>();
    line = l;
    l->useWorldSpace = false;
    l->setPositionCount(segments + 1);
    Fire();
}

void CircleRenderer::Fire() {
    if (!line) return;
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    // With 16 segments the step is 11.25 degrees, so point 8 is at 90 degrees, (xradius, 0).
    const float step = 180.0f / static_cast<float>(segments);
    float angle = 0.0f;
    for (int i = 0; i < segments + 1; ++i) {
        const float a = angle * kDegToRad;
        line->setPosition(i, {std::sin(a) * xradius, std::cos(a) * yradius, 0.0f});
        angle += step;
    }
}

void CircleRenderer::Reduce() {
    rf::log::info("dd");
    if (line) line->widthCurve = {{0.0f, 1.0f}, {1.0f, 1.0f}};
}

}  // namespace rowfall
