// The UI system's keyboard and controller focus: which button of the top window (or of the screen)
// is focused, moving it by direction, pressing it, handing it to a window that opens and back, and
// its ring.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/painter.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_target.h"
#include "platform/ui/ui_tree.h"

namespace rf {

namespace {

// The ring: a white band inside a near-black one, so one of the two stands out at least 3:1
// against whatever is around it (white against anything darker than mid-grey, black otherwise).
constexpr Color kRingInner{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kRingOuter{0.02f, 0.02f, 0.05f, 1.0f};
constexpr float kRingInnerWidth = 7.0f;  // canvas units
constexpr float kRingOuterWidth = 5.0f;
constexpr float kRingGap = 6.0f;

Vec2 unitOf(NavDirection d) {
    switch (d) {
        case NavDirection::Up:
            return {0.0f, 1.0f};
        case NavDirection::Down:
            return {0.0f, -1.0f};
        case NavDirection::Left:
            return {-1.0f, 0.0f};
        case NavDirection::Right:
            return {1.0f, 0.0f};
    }
    return {};
}

bool within(const SceneObject& obj, const SceneObject& ancestor) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

UiBox boundsOf(const ui_tree::Node& node) {
    UiBox b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
            {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    for (const Vec2 c : node.corners()) {
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    return b;
}

}  // namespace

struct UiSystem::FocusCandidate {
    SceneObject* object;
    UiBox box;  // canvas units, y up
};

std::vector<UiSystem::FocusCandidate> UiSystem::focusCandidates() const {
    std::vector<FocusCandidate> out;
    const ModalWindow* top = topWindow();
    const UiFocusRules* rules = focusRules_.empty() ? nullptr : focusRules_.back();
    if (!top && rules && rules->activeAndEnabled() && !rules->screenWalk) return out;
    if (top && !top->focusWalk) return out;
    std::vector<Target> targets;
    collectTargets(targets);
    for (const Target& t : targets) {
        const UiButton* b = t.object->get<UiButton>();
        if (!b || !b->clickable()) continue;
        if (top ? t.window != top : t.window != nullptr) continue;
        out.push_back({t.object, boundsOf(t.node)});
    }
    return out;
}

SceneObject* UiSystem::initialFocus(const std::vector<FocusCandidate>& candidates) const {
    if (candidates.empty()) return nullptr;
    for (const FocusCandidate& c : candidates)
        if (c.object->get<UiButton>()->focusFirst) return c.object;
    // Reading order: the highest row first, left to right within it.
    const auto first = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (std::abs(a.box.max.y - b.box.max.y) > 1.0f) return a.box.max.y > b.box.max.y;
        return a.box.min.x < b.box.min.x;
    });
    return first->object;
}

void UiSystem::syncFocusScope() {
    ModalWindow* top = topWindow();
    SceneObject* scope = top ? &top->object() : nullptr;
    if (scopeKnown_ && scope == scope_.get()) return;
    const bool returning = std::any_of(focusStack_.begin(), focusStack_.end(),
                                       [&](const auto& entry) { return entry.first.get() == scope; });
    if (returning) {
        // A window closed: the focus goes back to where it was before it opened.
        while (!focusStack_.empty() && focusStack_.back().first.get() != scope) focusStack_.pop_back();
        focus_ = focusStack_.back().second.get();
        focusStack_.pop_back();
    } else {
        if (scopeKnown_) focusStack_.emplace_back(scope_.get(), focus_.get());
        focus_.reset();
    }
    scope_ = scope;
    scopeKnown_ = true;
}

SceneObject* UiSystem::focused() {
    syncFocusScope();
    const std::vector<FocusCandidate> candidates = focusCandidates();
    SceneObject* f = focus_.get();
    const bool valid =
        f && std::any_of(candidates.begin(), candidates.end(), [&](const FocusCandidate& c) { return c.object == f; });
    if (!valid) focus_ = initialFocus(candidates);
    return focus_.get();
}

bool UiSystem::focusTakesConfirm() { return keysClaimedFrame_ != engine_.time().frame() && focused() != nullptr; }

void UiSystem::focus(SceneObject* obj) {
    syncFocusScope();
    if (!obj) return;
    for (const FocusCandidate& c : focusCandidates())
        if (c.object == obj) focus_ = obj;
}

void UiSystem::claimNavigation() { navClaimedFrame_ = engine_.time().frame(); }

void UiSystem::claimKeys() { keysClaimedFrame_ = engine_.time().frame(); }

void UiSystem::moveFocus(NavDirection direction) {
    SceneObject* from = focused();
    if (!from) return;
    const std::vector<FocusCandidate> candidates = focusCandidates();
    const auto here =
        std::find_if(candidates.begin(), candidates.end(), [&](const FocusCandidate& c) { return c.object == from; });
    if (here == candidates.end()) return;
    const Vec2 origin = here->box.centre();
    const Vec2 unit = unitOf(direction);
    const FocusCandidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const FocusCandidate& c : candidates) {
        if (c.object == from) continue;
        const Vec2 d = c.box.centre() - origin;
        const float along = d.x * unit.x + d.y * unit.y;
        if (along <= 1.0f) continue;  // not that way
        float across = std::abs(d.x * unit.y - d.y * unit.x);
        // Boxes that overlap across the way (a wide button under two narrow ones) are straight ahead.
        const bool vertical = unit.x == 0.0f;
        const float lo = vertical ? std::max(c.box.min.x, here->box.min.x) : std::max(c.box.min.y, here->box.min.y);
        const float hi = vertical ? std::min(c.box.max.x, here->box.max.x) : std::min(c.box.max.y, here->box.max.y);
        if (hi > lo) across = 0.0f;
        if (across > 2.0f * along) continue;  // far more to the side than that way
        // Straight ahead wins over a nearer one off to the side: a grid walks its rows and columns.
        const float score = along + 3.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    if (best) {
        focus_ = best->object;
    } else if (!focusRules_.empty() && focusRules_.back()->onEdge && !topWindow()) {
        const auto edge = focusRules_.back()->onEdge;  // the handler may rebuild the screen
        (void)edge(*from, direction);
    }
}

void UiSystem::updateFocus() {
    const Input& in = engine_.input();
    if (in.pointerPressed()) ringShown_ = false;
    const bool nav = in.anyNavPressed();
    const bool confirm = in.confirmPressed();
    if (nav || confirm || in.backPressed() || in.firstPadPressed() != PadButton::None) ringShown_ = true;
    // Finding the focus walks every button on screen: a frame without a key for it, and no ring to
    // draw, only follows the windows opening and closing (the focus is checked when it is next needed).
    if (!nav && !confirm && !ringShown_) {
        syncFocusScope();
        return;
    }
    SceneObject* f = focused();
    if (!f || keysClaimedFrame_ == engine_.time().frame()) return;
    if (nav && navClaimedFrame_ != engine_.time().frame()) {
        for (const NavDirection d : {NavDirection::Up, NavDirection::Down, NavDirection::Left, NavDirection::Right})
            if (in.navPressed(d)) {
                moveFocus(d);
                break;
            }
        return;
    }
    if (confirm) {
        UiButton* b = f->get<UiButton>();
        if (!b || !b->clickable()) return;
        setSelected(f);
        const auto click = b->onClick;  // the call may remove the button or replace its handler
        if (click) click();
    }
}

void UiSystem::drawFocusRing(const DrawContext& ctx, const ui_tree::Metrics& m) {
    if (!ringShown_) return;
    SceneObject* f = focus_.get();
    if (!f || !f->activeInHierarchy() || f->destroyed()) return;
    if (const ModalWindow* top = topWindow(); top ? !within(*f, top->object()) : scope_.get() != nullptr) return;
    const UiBox box = boundsOf(ui_tree::nodeOf(*f, m));
    const Vec2 scale{ctx.outputPx.x / m.size.x, ctx.outputPx.y / m.size.y};
    const auto toPx = [&](Vec2 p) { return Vec2{p.x * scale.x, ctx.outputPx.y - p.y * scale.y}; };
    const auto frame = [&](float grow, float width, Color colour) {
        const Vec2 a = toPx({box.min.x - grow, box.max.y + grow});
        const Vec2 b = toPx({box.max.x + grow, box.min.y - grow});
        const float w = width * scale.y;
        ctx.painter.line({a.x, a.y}, {b.x, a.y}, w, colour, true);
        ctx.painter.line({b.x, a.y}, {b.x, b.y}, w, colour, true);
        ctx.painter.line({b.x, b.y}, {a.x, b.y}, w, colour, true);
        ctx.painter.line({a.x, b.y}, {a.x, a.y}, w, colour, true);
    };
    frame(kRingGap + kRingInnerWidth + kRingOuterWidth * 0.5f, kRingOuterWidth, kRingOuter);
    frame(kRingGap + kRingInnerWidth * 0.5f, kRingInnerWidth, kRingInner);
}

}  // namespace rf
