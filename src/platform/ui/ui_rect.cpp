/*
 * Computes where UI rects lie, from anchors, layout groups and the screen size, as boxes in canvas
 * units plus affine maps. The work meets in ui_tree::nodeOf, which starts from the whole canvas
 * and goes down the parent chain, calling childNode for each object to get its box, map and
 * inherited opacity. The queries on UiRect redo that chain on each call and cache nothing, so a
 * changed field shows at once, at a cost that grows with depth. Pixels appear only at the edges:
 * incoming points are divided by the canvas scale, outgoing ones multiplied by it.
 */
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tree.h"

namespace rf {

namespace {
constexpr Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Starts from the first corner, not from zero, so a box away from the origin does not grow to
// include it. A square of side 100 turned by 45 degrees comes out about 141 wide.
UiBox boundsOf(const std::array<Vec2, 4>& c) {
    UiBox b{c[0], c[0]};
    for (const Vec2 p : c) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

/// The anchor rules for one rect inside its parent's rect.
UiBox anchoredBox(const UiBox& parent, const UiRect& r, const UiLayoutElement* le) {
    // Along x, with a parent from 0 to 1000, anchors 0 and 1, sizeDelta -40, a centre pivot and no
    // offset: the span is 1000, the size 960, the pivot lands at 500, and the box runs from 20 to
    // 980.
    const Vec2 aMin = parent.at(r.anchorMin);
    const Vec2 aMax = parent.at(r.anchorMax);
    const Vec2 span = aMax - aMin;
    Vec2 size = span + r.sizeDelta;
    // A preferred size is put in before the corner is derived from the pivot, so the rect grows or
    // shrinks around its pivot and the pivot stays where the anchors put it.
    if (le && le->preferredWidth >= 0.0f) size.x = le->preferredWidth;
    if (le && le->preferredHeight >= 0.0f) size.y = le->preferredHeight;
    const Vec2 pivotAt = aMin + mul(span, r.pivot) + r.anchoredPosition;
    const Vec2 min = pivotAt - mul(size, r.pivot);
    return {min, min + size};
}
}  // namespace

// ---------------------------------------------------------------------------------------------
Vec2 UiTransform::inverse(Vec2 p) const {
    const float det = ax.x * ay.y - ay.x * ax.y;
    // Avoids a division by nearly zero. The caller cannot tell this result from a real one, so
    // code that must know has to test the determinant itself, as Node::contains does.
    if (std::fabs(det) < 1e-12f) return origin;
    const Vec2 d = p - origin;
    // Cramer's rule for the u and v in d = ax * u + ay * v.
    return {(d.x * ay.y - ay.x * d.y) / det, (ax.x * d.y - d.x * ax.y) / det};
}

UiTransform UiTransform::about(Vec2 pivot, Vec2 scale, float rotationDeg) {
    const float r = rotationDeg * kPi / 180.0f;
    const float c = rotationDeg == 0.0f ? 1.0f : std::cos(r);
    const float s = rotationDeg == 0.0f ? 0.0f : std::sin(r);
    UiTransform t;
    t.ax = Vec2{c, s} * scale.x;
    t.ay = Vec2{-s, c} * scale.y;
    // Chosen so that the pivot maps to itself. With scale 2 and pivot x = 100 the origin is -100,
    // so 100 stays at 100 and 150 goes to 200.
    t.origin = pivot - t.ax * pivot.x - t.ay * pivot.y;
    return t;
}

// Looks at the x axis alone, so a negative x scale reads as a half turn.
float UiTransform::rotationDeg() const { return std::atan2(ax.y, ax.x) * 180.0f / kPi; }

// ---------------------------------------------------------------------------------------------
void UiCanvas::onCreate() { (void)UiSystem::of(engine()); }

float UiCanvas::scaleFor(Vec2 screenPx) {
    // Written as !(x > 0) so that NaN is rejected along with zero and negative sizes; infinity
    // passes that test and needs its own.
    if (!(screenPx.x > 0.0f) || !(screenPx.y > 0.0f) || !std::isfinite(screenPx.x) || !std::isfinite(screenPx.y))
        return 1.0f;
    // The smaller ratio keeps the whole reference area on screen. A 2160x4800 screen gives min(2,
    // 2.5) = 2, and sizeFor then returns 1080x2400.
    return std::min(screenPx.x / kReferenceSize.x, screenPx.y / kReferenceSize.y);
}

Vec2 UiCanvas::sizeFor(Vec2 screenPx) {
    const float s = scaleFor(screenPx);
    // Needs the same test as scaleFor: the fallback scale of 1 would otherwise hand the unusable
    // size straight back.
    if (!(screenPx.x > 0.0f) || !(screenPx.y > 0.0f) || !std::isfinite(screenPx.x) || !std::isfinite(screenPx.y))
        return kReferenceSize;
    return screenPx / s;
}

// Depends on the screen alone, so all canvases of one engine share the same scale and size.
float UiCanvas::scale() const { return scaleFor(engine().input().screenSize()); }
Vec2 UiCanvas::size() const { return sizeFor(engine().input().screenSize()); }

// ---------------------------------------------------------------------------------------------
UiRect UiRect::anchored(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    UiRect r;
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    r.pivot = pivot;
    return r;
}

UiRect UiRect::stretch(UiMargins m) {
    UiRect r;
    r.anchorMin = {0.0f, 0.0f};
    r.anchorMax = {1.0f, 1.0f};
    // With left 30 and right 10 in a parent 1000 wide, the size is 960 and the centre moves to
    // 510, giving 30 to 990. The offset fits the default centre pivot; changing the pivot
    // afterwards shifts the rect.
    r.sizeDelta = {-(m.left + m.right), -(m.top + m.bottom)};
    r.anchoredPosition = {(m.left - m.right) * 0.5f, (m.bottom - m.top) * 0.5f};
    return r;
}

UiRect UiRect::horizontalBand(float anchorY, float y, float height, float left, float right) {
    UiRect r;
    r.anchorMin = {0.0f, anchorY};
    r.anchorMax = {1.0f, anchorY};
    // The x anchors are apart, so x holds an inset; the y anchors coincide, so y holds the full
    // height. With anchorY 1, y -50 and height 100 the band fills the top 100 units.
    r.sizeDelta = {-(left + right), height};
    r.anchoredPosition = {(left - right) * 0.5f, y};
    return r;
}

UiRect UiRect::verticalBand(float anchorX, float x, float width, float bottom, float top) {
    UiRect r;
    r.anchorMin = {anchorX, 0.0f};
    r.anchorMax = {anchorX, 1.0f};
    r.sizeDelta = {width, -(bottom + top)};
    // A larger bottom margin moves the centre up by half the difference: bottom 100 and top 0 give
    // +50.
    r.anchoredPosition = {x, (bottom - top) * 0.5f};
    return r;
}

void UiRect::placeAtScreenPoint(Vec2 screenPx) {
    const ui_tree::Metrics m = ui_tree::metricsOf(object());
    const SceneObject* parent = object().parent();
    // Mirrors nodeOf: a rect without a parent, or on the canvas object itself, is measured against
    // the whole canvas.
    const ui_tree::Node parentNode =
        parent && !object().get<UiCanvas>() ? ui_tree::nodeOf(*parent, m) : ui_tree::rootNode(m);
    // Goes from pixels to canvas units, then undoes the scales and rotations of the ancestors. The
    // rect's own scale and rotation leave its pivot in place, so they need no undoing.
    const Vec2 target = parentNode.toCanvas.inverse(screenPx / m.scale);
    const Vec2 aMin = parentNode.rect.at(anchorMin);
    const Vec2 span = parentNode.rect.at(anchorMax) - aMin;
    // The pivot formula of anchoredBox solved for anchoredPosition.
    anchoredPosition = target - (aMin + mul(span, pivot));
}

UiCanvas* UiRect::canvas() const { return ui_tree::canvasOf(object()); }

UiBox UiRect::layoutRect() const { return ui_tree::nodeOf(object(), ui_tree::metricsOf(object())).rect; }

UiBox UiRect::rectInCanvas() const {
    return boundsOf(ui_tree::nodeOf(object(), ui_tree::metricsOf(object())).corners());
}

UiBox UiRect::screenRect() const {
    // Taken once, so the layout and the conversion to pixels use the same screen size.
    const ui_tree::Metrics m = ui_tree::metricsOf(object());
    const UiBox b = boundsOf(ui_tree::nodeOf(object(), m).corners());
    return {b.min * m.scale, b.max * m.scale};
}

std::array<Vec2, 4> UiRect::worldCorners() const {
    const ui_tree::Metrics m = ui_tree::metricsOf(object());
    auto c = ui_tree::nodeOf(object(), m).corners();
    for (Vec2& p : c) p *= m.scale;
    return c;
}

bool UiRect::containsScreenPoint(Vec2 screenPx) const {
    const ui_tree::Metrics m = ui_tree::metricsOf(object());
    // Tested against the real outline, so a point inside screenRect but off a turned rect does not
    // count.
    return ui_tree::nodeOf(object(), m).contains(screenPx / m.scale);
}

// ---------------------------------------------------------------------------------------------
std::vector<std::pair<const SceneObject*, UiBox>> UiLayoutGroup::arrange(UiBox own) const {
    struct Member {
        const SceneObject* obj;
        Vec2 size;           // sizeDelta, or the preferred size where given
        bool flexibleAlong;  // takes a share of the free length
        bool preferredAcross;
    };
    const bool horizontal = axis() == Axis::Horizontal;
    // Padding larger than the rect makes this box negative in size; the clamps on share and free
    // below keep those two at zero then.
    const UiBox inner{own.min + Vec2{padding.left, padding.bottom}, own.max - Vec2{padding.right, padding.top}};
    std::vector<Member> members;
    for (const SceneObject* child : object().children()) {
        if (!child->activeSelf() || child->destroyed()) continue;
        const UiRect* r = child->get<UiRect>();
        if (!r) continue;
        const UiLayoutElement* le = child->get<UiLayoutElement>();
        // Such a child is missing from the result, which makes childNode fall back to its anchors.
        if (le && le->ignoreLayout) continue;
        Member m{child, r->sizeDelta, false, false};
        const float prefW = le ? le->preferredWidth : -1.0f;
        const float prefH = le ? le->preferredHeight : -1.0f;
        if (prefW >= 0.0f) m.size.x = prefW;
        if (prefH >= 0.0f) m.size.y = prefH;
        m.flexibleAlong = shareFreeSpace && (horizontal ? prefW : prefH) < 0.0f;
        m.preferredAcross = (horizontal ? prefH : prefW) >= 0.0f;
        members.push_back(m);
    }
    std::vector<std::pair<const SceneObject*, UiBox>> out;
    if (members.empty()) return out;

    const float avail = horizontal ? inner.width() : inner.height();
    const float across = horizontal ? inner.height() : inner.width();
    // The early return for no members keeps the unsigned size() - 1 from wrapping around.
    const float gaps = spacing * float(members.size() - 1);
    float fixed = 0.0f;
    int flexible = 0;
    for (const Member& m : members) {
        if (m.flexibleAlong)
            ++flexible;
        else
            fixed += horizontal ? m.size.x : m.size.y;
    }
    // With 1000 available, three members, spacing 20 and one fixed length of 200, the other two
    // get (1000 - 40 - 200) / 2 = 380 each. When the fixed ones already overflow, the share is 0.
    const float share = flexible > 0 ? std::max(0.0f, (avail - gaps - fixed) / float(flexible)) : 0.0f;
    float total = gaps;
    for (Member& m : members) {
        float& along = horizontal ? m.size.x : m.size.y;
        float& thick = horizontal ? m.size.y : m.size.x;
        if (m.flexibleAlong) along = share;
        if (fillAcross && !m.preferredAcross) thick = across;
        total += along;
    }
    const float free = std::max(0.0f, avail - total);
    // The vertical cursor runs down from the top, so the alignment is flipped: y = 1 starts at 0
    // and y = 0 skips all the free length. A row that is too long starts at its leading edge and
    // runs past the far one.
    float cursor = free * (horizontal ? childAlignment.x : 1.0f - childAlignment.y);
    for (const Member& m : members) {
        UiBox b;
        if (horizontal) {
            // A child thicker than the row makes the difference negative and sticks out, equally
            // on both sides at alignment 0.5.
            b.min = {inner.min.x + cursor, inner.min.y + (across - m.size.y) * childAlignment.y};
            cursor += m.size.x + spacing;
        } else {
            b.min = {inner.min.x + (across - m.size.x) * childAlignment.x, inner.max.y - cursor - m.size.y};
            cursor += m.size.y + spacing;
        }
        b.max = b.min + m.size;
        out.emplace_back(m.obj, b);
    }
    return out;
}

SceneObject& createUiObject(SceneObject& parent, std::string name, const UiRect& layout) {
    SceneObject& o = parent.engine().create(std::move(name), &parent);
    o.add<UiRect>(layout);
    return o;
}

// ---------------------------------------------------------------------------------------------
namespace ui_tree {

Metrics metricsFor(Vec2 screenPx) { return {UiCanvas::sizeFor(screenPx), UiCanvas::scaleFor(screenPx)}; }

Metrics metricsOf(const SceneObject& obj) { return metricsFor(obj.engine().input().screenSize()); }

std::array<Vec2, 4> Node::corners() const {
    return {toCanvas.apply(rect.min), toCanvas.apply({rect.min.x, rect.max.y}), toCanvas.apply(rect.max),
            toCanvas.apply({rect.max.x, rect.min.y})};
}

bool Node::contains(Vec2 canvasPoint) const {
    // Must come before inverse(), which answers a flat map with its origin; that point could lie
    // inside the rect and count as a hit.
    const float det = toCanvas.ax.x * toCanvas.ay.y - toCanvas.ay.x * toCanvas.ax.y;
    if (std::fabs(det) < 1e-12f) return false;  // scaled flat: nothing to touch
    return rect.contains(toCanvas.inverse(canvasPoint));
}

Node rootNode(const Metrics& m) {
    Node n;
    n.rect = {{0.0f, 0.0f}, m.size};
    return n;
}

UiCanvas* canvasOf(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (auto* c = o->get<UiCanvas>()) return c;
    return nullptr;
}

// The first enabled group decides. With none enabled the children are placed by their own anchors.
const UiLayoutGroup* layoutGroupOf(const SceneObject& obj) {
    for (const UiLayoutGroup* g : obj.getAll<UiLayoutGroup>())
        if (g->enabled()) return g;
    return nullptr;
}

Node childNode(const Node& parent, const SceneObject& child, const Arrangement* arranged) {
    Node n;
    Vec2 pivotAt{};
    Vec2 scale = child.localScale().xy();
    if (const UiRect* r = child.get<UiRect>()) {
        bool placed = false;
        if (arranged) {
            for (const auto& [o, box] : *arranged)
                if (o == &child) {
                    n.rect = box;
                    placed = true;
                    break;
                }
        }
        if (!placed) n.rect = anchoredBox(parent.rect, *r, child.get<UiLayoutElement>());
        // Taken from the final box, so a child placed by a layout group also scales and turns
        // about its own pivot.
        pivotAt = n.rect.at(r->pivot);
        scale *= r->feedbackScale();
        // Opacity is multiplied down the tree, while darkening is taken from this rect alone and
        // does not reach its children.
        n.alpha = parent.alpha * r->alpha * r->feedbackAlpha();
        n.darken = r->feedbackDarken();
    } else {
        n.rect = parent.rect;
        pivotAt = n.rect.centre();
        n.alpha = parent.alpha;
    }
    const float rot = child.localRotation();
    // The box stays unscaled and the map carries scale and rotation, applied first about the pivot
    // and then through the parent's map. An untouched object reuses the parent's map without added
    // rounding.
    n.toCanvas = scale == Vec2{1.0f, 1.0f} && rot == 0.0f
                     ? parent.toCanvas
                     : parent.toCanvas.after(UiTransform::about(pivotAt, scale, rot));
    return n;
}

Node nodeOf(const SceneObject& obj, const Metrics& m) {
    std::vector<const SceneObject*> chain;  // obj up to (not including) the canvas object
    // For the canvas object the chain is empty and the result is the whole canvas. Without a
    // canvas the chain runs up to the topmost object.
    for (const SceneObject* o = &obj; o && !o->get<UiCanvas>(); o = o->parent()) chain.push_back(o);
    Node node = rootNode(m);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject* parent = (*it)->parent();
        const UiLayoutGroup* group = parent ? layoutGroupOf(*parent) : nullptr;
        if (group) {
            // Here node still describes the parent, so its rect is the one the group divides. All
            // siblings are arranged to place this one child.
            const Arrangement arranged = group->arrange(node.rect);
            node = childNode(node, **it, &arranged);
        } else {
            node = childNode(node, **it, nullptr);
        }
    }
    return node;
}

}  // namespace ui_tree
}  // namespace rf
