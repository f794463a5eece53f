#pragma once
// Where user-interface elements sit: the canvas, anchored rectangles, and the layout pieces.
//
// Sections:
//   UiBox, UiMargins, UiTransform   plain values (canvas units, origin bottom-left, y up)
//   UiCanvas                        the root of a screen: 1080x1920 reference units fitted to the screen
//   UiRect                          an anchored rectangle inside its parent's rectangle
//   UiLayoutElement                 preferred sizes a rect or a layout follows
//   UiHorizontalLayout/UiVerticalLayout   rows and columns of children
//
// Canvas units: the reference area (1080x1920) always fits the screen whole, so the canvas is the
// screen divided by one scale and reaches further along the screen's longer direction. An object's
// transform position is not used by the UI: rects move through anchoredPosition. Its local scale and
// rotation do apply, about the rect's pivot, and carry down to its children.
#include <array>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace rf {

class UiCanvas;

/// An axis-aligned box.
struct UiBox {
    Vec2 min{};
    Vec2 max{};

    [[nodiscard]] constexpr Vec2 size() const { return max - min; }
    [[nodiscard]] constexpr Vec2 centre() const { return (min + max) * 0.5f; }
    [[nodiscard]] constexpr float width() const { return max.x - min.x; }
    [[nodiscard]] constexpr float height() const { return max.y - min.y; }
    [[nodiscard]] constexpr bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    /// The point at (u, v) of the box, (0, 0) being its bottom-left corner.
    [[nodiscard]] constexpr Vec2 at(Vec2 uv) const { return {min.x + width() * uv.x, min.y + height() * uv.y}; }
    constexpr bool operator==(const UiBox&) const = default;
};

/// Distances in from each side, in canvas units.
struct UiMargins {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    static constexpr UiMargins all(float m) { return {m, m, m, m}; }
    static constexpr UiMargins symmetric(float horizontal, float vertical) {
        return {horizontal, horizontal, vertical, vertical};
    }
};

/// An affine map of the plane: p -> origin + ax * p.x + ay * p.y. Used for the scales and rotations
/// that rects pass down to their children.
struct UiTransform {
    Vec2 ax{1.0f, 0.0f};
    Vec2 ay{0.0f, 1.0f};
    Vec2 origin{};

    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const { return origin + ax * p.x + ay * p.y; }
    /// This map after `inner`: first inner, then this.
    [[nodiscard]] constexpr UiTransform after(const UiTransform& inner) const {
        return {ax * inner.ax.x + ay * inner.ax.y, ax * inner.ay.x + ay * inner.ay.y, apply(inner.origin)};
    }
    /// The point that maps to `p`; the origin of the map when it squashes the plane flat.
    [[nodiscard]] Vec2 inverse(Vec2 p) const;
    /// Scale about `pivot` then turn counter-clockwise about it.
    [[nodiscard]] static UiTransform about(Vec2 pivot, Vec2 scale, float rotationDeg);
    /// Lengths of the two axes.
    [[nodiscard]] Vec2 scale() const { return {ax.length(), ay.length()}; }
    /// Counter-clockwise turn of the x axis, in degrees.
    [[nodiscard]] float rotationDeg() const;
};

// ---------------------------------------------------------------------------------------------
/// The root of a screen of user interface. Put it on a root object; UI objects below it are laid
/// out in its canvas and drawn after the world, canvases in ascending `sortingOrder` (ties in
/// creation order).
class UiCanvas : public Script<UiCanvas> {
  public:
    static constexpr Vec2 kReferenceSize{1080.0f, 1920.0f};

    int sortingOrder = 0;

    /** makes sure the engine has a UiSystem to draw this canvas */
    void onCreate() override;

    /// Screen pixels per canvas unit: min(screenW / 1080, screenH / 1920).
    [[nodiscard]] float scale() const;
    /// Canvas size in canvas units (the screen divided by the scale).
    [[nodiscard]] Vec2 size() const;
    /// Canvas units to screen pixels (both origin bottom-left, y up) and back.
    [[nodiscard]] Vec2 canvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scale(); }
    [[nodiscard]] Vec2 screenToCanvas(Vec2 screenPx) const { return screenPx / scale(); }

    /// The same figures for any screen size (a zero or negative size counts as the reference size).
    [[nodiscard]] static float scaleFor(Vec2 screenPx);
    [[nodiscard]] static Vec2 sizeFor(Vec2 screenPx);
};

// ---------------------------------------------------------------------------------------------
/// An anchored rectangle. Its parent rect is the nearest ancestor's rect (an ancestor without a
/// UiRect passes its parent's rect through), or the whole canvas.
///
///   anchor points  = parent.min + parent.size * anchorMin (and anchorMax)
///   size           = (anchor points apart) + sizeDelta   -> anchors together: size is sizeDelta
///   pivot position = anchorMin point + (anchors apart) * pivot + anchoredPosition
///
/// A UiLayoutElement with a preferred width or height (>= 0) replaces that side's size; a layout
/// group on the parent places the rect itself. A UiRect on the canvas object is the whole canvas.
class UiRect : public Script<UiRect> {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};
    /// Opacity of this element and everything below it (multiplied down the hierarchy).
    float alpha = 1.0f;

    // --- building layouts
    /// A rect of `size` whose pivot sits at `position` from the anchor point of the parent.
    [[nodiscard]] static UiRect anchored(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
    /// The parent's rect less the margins.
    [[nodiscard]] static UiRect stretch(UiMargins margins = {});
    /// A band across the parent's whole width (less left/right), `height` tall, its centre at
    /// `y` from the height anchor `anchorY` (0 bottom, 1 top).
    [[nodiscard]] static UiRect horizontalBand(float anchorY, float y, float height, float left = 0.0f,
                                               float right = 0.0f);
    /// A band along the parent's whole height (less bottom/top), `width` wide.
    [[nodiscard]] static UiRect verticalBand(float anchorX, float x, float width, float bottom = 0.0f,
                                             float top = 0.0f);
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    /// Moves the rect so its pivot shows at this screen pixel (origin bottom-left), e.g. over a
    /// point of the world.
    void placeAtScreenPoint(Vec2 screenPx);

    // --- where it is
    /// The canvas this rect belongs to, or null (then it is laid out in a canvas of the current
    /// screen, and neither drawn nor clicked).
    [[nodiscard]] UiCanvas* canvas() const;
    /// The rect as laid out, before any scale or rotation: canvas units.
    [[nodiscard]] UiBox layoutRect() const;
    /// The rect as shown (scales of it and its parents applied; the bounds if rotated): canvas units.
    [[nodiscard]] UiBox rectInCanvas() const;
    /// rectInCanvas in screen pixels, origin bottom-left, y up.
    [[nodiscard]] UiBox screenRect() const;
    /// The corners as shown, in screen pixels (origin bottom-left, y up): bottom-left, top-left,
    /// top-right, bottom-right.
    [[nodiscard]] std::array<Vec2, 4> worldCorners() const;
    [[nodiscard]] bool containsScreenPoint(Vec2 screenPx) const;

    /// Button feedback the UI system applies on top of the settings: a scale about the pivot, a
    /// darkening of the element's own image and a fade of the whole element.
    [[nodiscard]] float feedbackScale() const { return feedbackScale_; }
    [[nodiscard]] float feedbackDarken() const { return feedbackDarken_; }
    [[nodiscard]] float feedbackAlpha() const { return feedbackAlpha_; }

  private:
    friend class UiSystem;
    float feedbackScale_ = 1.0f;
    float feedbackDarken_ = 1.0f;
    float feedbackAlpha_ = 1.0f;
};

// ---------------------------------------------------------------------------------------------
/// Sizes a rect or a layout group follows. A negative value means "no preference".
class UiLayoutElement : public Script<UiLayoutElement> {
  public:
    UiLayoutElement() = default;
    UiLayoutElement(float width, float height) : preferredWidth(width), preferredHeight(height) {}
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    /// Left out of the parent's layout group (placed by its own UiRect instead).
    bool ignoreLayout = false;
};

/// Places the active children that have a UiRect one after another inside this object's rect less
/// the padding: left to right (horizontal) or top to bottom (vertical), `spacing` apart.
/// A child's length along the row is its preferred size, else an equal share of the free length
/// (with `shareFreeSpace`), else its sizeDelta; across the row it is its preferred size, else the
/// row's full thickness (with `fillAcross`), else its sizeDelta. Children's anchors and anchored
/// positions are ignored; their pivot, scale and rotation still apply.
class UiLayoutGroup : public Component {
  public:
    enum class Axis { Horizontal, Vertical };
    UiLayoutGroup() = default;
    UiLayoutGroup(const UiLayoutGroup&) = default;

    UiMargins padding{};
    float spacing = 0.0f;
    /// Where the block of children sits when it is shorter than the row, and where each child sits
    /// across the row: (0, 0) bottom-left, (0.5, 0.5) centre, (0, 1) top-left.
    Vec2 childAlignment{0.5f, 0.5f};
    bool fillAcross = false;
    bool shareFreeSpace = false;

    [[nodiscard]] virtual Axis axis() const = 0;
    /// The rect of each laid-out child, in child order, for this object's rect `own`.
    [[nodiscard]] std::vector<std::pair<const SceneObject*, UiBox>> arrange(UiBox own) const;
};

class UiHorizontalLayout : public Script<UiHorizontalLayout, UiLayoutGroup> {
  public:
    [[nodiscard]] Axis axis() const override { return Axis::Horizontal; }
};

class UiVerticalLayout : public Script<UiVerticalLayout, UiLayoutGroup> {
  public:
    [[nodiscard]] Axis axis() const override { return Axis::Vertical; }
};

// ---------------------------------------------------------------------------------------------
/// Creates a UI object under `parent` with the given rect (scene files build screens with this).
SceneObject& createUiObject(SceneObject& parent, std::string name, const UiRect& layout);

}  // namespace rf
