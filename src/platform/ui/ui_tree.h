#pragma once
// Internal to the UI layer: how one element's placement follows from its parent's. Rect queries
// walk up to the canvas with these; drawing and input walk down with them.
#include <utility>
#include <vector>

#include "platform/ui/ui_rect.h"

namespace rf::ui_tree {

/// Canvas figures for one screen size.
struct Metrics {
    Vec2 size{UiCanvas::kReferenceSize};  // canvas units
    float scale = 1.0f;                   // screen pixels per canvas unit
};
[[nodiscard]] Metrics metricsFor(Vec2 screenPx);

/// Where an element is: its laid-out rect (canvas units, before scales) and the map from that
/// layout space to the canvas as shown, with the opacity it inherits.
struct Node {
    UiBox rect{};
    UiTransform toCanvas{};
    float alpha = 1.0f;
    float darken = 1.0f;  // this element's own, not inherited

    /// The rect's four corners as shown: bottom-left, top-left, top-right, bottom-right.
    [[nodiscard]] std::array<Vec2, 4> corners() const;
    /// Whether a canvas point is inside the rect as shown.
    [[nodiscard]] bool contains(Vec2 canvasPoint) const;
};

/// The whole canvas.
[[nodiscard]] Node rootNode(const Metrics& m);

/// The nearest canvas on this object or above it.
[[nodiscard]] UiCanvas* canvasOf(const SceneObject& obj);

/// The enabled layout group on an object, or null.
[[nodiscard]] const UiLayoutGroup* layoutGroupOf(const SceneObject& obj);

using Arrangement = std::vector<std::pair<const SceneObject*, UiBox>>;

/// The placement of `child` under a parent placed at `parent`. `arranged` is the parent's layout
/// group result, if it has one.
[[nodiscard]] Node childNode(const Node& parent, const SceneObject& child, const Arrangement* arranged);

/// The placement of any object, walking up to its canvas (or the whole screen without one).
[[nodiscard]] Node nodeOf(const SceneObject& obj, const Metrics& m);
/// Metrics of the canvas `obj` belongs to, for the current screen.
[[nodiscard]] Metrics metricsOf(const SceneObject& obj);

}  // namespace rf::ui_tree
