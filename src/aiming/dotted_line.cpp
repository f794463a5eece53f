/*
 * Turns straight stretches into evenly spaced points, and the points into dot objects. The draw
 * calls only collect points in positions; nothing new shows until Render creates a dot for each.
 * Starting a path removes the shown dots, a second stretch adds to it, and the physics step
 * empties both lists.
 */
#include "aiming/dotted_line.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"

namespace rowfall {

namespace DottedLine {

DottedLine* DottedLine::Instance() {
    rf::Ref<DottedLine>& live = instance();
    const bool gone = !live || live->object().destroyed();
    if (gone && rf::Engine::exists()) live = rf::findFirst<DottedLine>();
    return live.get();
}

void DottedLine::DrawDottedLine(rf::Vec2 start, rf::Vec2 end) {
    DestroyAllDots();
    appendStretch(start, end);
}

void DottedLine::DrawDottedLine2(rf::Vec2 start, rf::Vec2 end) {
    if (start == end) return;
    appendStretch(start, end);
}

void DottedLine::appendStretch(rf::Vec2 start, rf::Vec2 end) {
    // Negated so that a NaN Delta is refused too; a zero one would pile dots on start up to the
    // cap.
    if (!(Delta > 0.0f) || !std::isfinite(Delta)) {
        rf::log::error("DottedLine: Delta must be positive, is {}; no dots drawn", Delta);
        return;
    }
    const rf::Vec2 direction = (end - start).normalized();
    const float length = (end - start).length();
    if (!std::isfinite(length)) return;
    rf::Vec2 point = start;
    std::size_t added = 0;
    // Compare lengths as the stretch is walked, so float rounding decides the last dot the same way
    // every time; the cap only guards against a tiny Delta on a long stretch.
    while (length > (point - start).length()) {
        if (added == kMaxDotsPerStretch) {
            rf::log::warn("DottedLine: stretch of {} cut at {} dots", length, kMaxDotsPerStretch);
            break;
        }
        // Stored before stepping, so the first dot sits on start: a length of 1 with Delta 0.35
        // gives dots at 0, 0.35 and 0.7, and 1.05 ends the walk.
        positions.push_back(point);
        ++added;
        point = point + direction * Delta;
    }
}

void DottedLine::Render() {
    for (const rf::Vec2 p : positions) {
        rf::SceneObject& dot = GetOneDot();
        dot.setPosition({p.x, p.y, 0.0f});
        dots.emplace_back(&dot);
    }
}

void DottedLine::TriggerRender() { Render(); }

void DottedLine::DestroyAllDots() {
    for (const auto& dot : dots)
        if (dot) dot->destroy();
    dots.clear();
}

rf::SceneObject& DottedLine::GetOneDot() {
    rf::SceneObject& dot = engine().create("Dot");
    dot.setParent(&object(), true);
    dot.add<rf::SpriteRenderer>(Dot, kDotColor, rf::Vec2{1.0f, 1.0f}, kDotSortingOrder);
    // A local scale, so this object's own scale multiplies Size.
    dot.setLocalScale({Size, Size, Size});
    return dot;
}

void DottedLine::onPhysicsStep() {
    // Render makes dots only from stored points, and both are cleared together here, so no points
    // means no dots to destroy.
    if (positions.empty()) return;
    DestroyAllDots();
    positions.clear();
}

void DottedLine::report(rf::StateReport& r) const {
    nlohmann::json points = nlohmann::json::array();
    for (const rf::Vec2 p : positions) points.push_back({p.x, p.y});
    r.object["positions"] = std::move(points);
    r.object["dots"] = dots.size();
}

}  // namespace DottedLine

}  // namespace rowfall
