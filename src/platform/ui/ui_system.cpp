/*
 * Runs the UI of an engine: it keeps lists of canvases, windows, buttons and focus rules as
 * components come and go, and each frame applies window requests, routes the pointer, updates the
 * focus and eases button feedback. Drawing and hit testing share walkCanvas; the hit test reads
 * its order backwards, so what is drawn later is tried first. A press is held in pressed_ or
 * pressOnBackdrop_ and acts only on release. Handlers and hooks may change the scene, so lists are
 * copied and components checked again around such calls.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/tween.h"
#include "platform/ui/ui_target.h"
#include "platform/ui/ui_tree.h"

namespace rf {

// Sections: walking a canvas, the system's registry, input, feedback, drawing, click points.

namespace {

bool isWithin(const SceneObject& obj, const SceneObject& ancestor) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

/// Visits the active objects of one canvas in drawing order: the canvas tree (windows left out),
/// then each window that shows, after `windowStart(window)`.
template <class Visit, class WindowStart>
void walkCanvas(UiCanvas& canvas, const ui_tree::Metrics& m, const std::vector<ModalWindow*>& windows, Visit&& visit,
                WindowStart&& windowStart) {
    // The lambda receives itself as self because it has no name to recurse with. Each object is
    // visited before its children, so children draw over their parent.
    const auto walk = [&](auto& self, SceneObject& obj, const ui_tree::Node& node, ModalWindow* window) -> void {
        visit(obj, node, window);
        const UiLayoutGroup* group = ui_tree::layoutGroupOf(obj);
        const ui_tree::Arrangement arranged = group ? group->arrange(node.rect) : ui_tree::Arrangement{};
        // Index loop: a hook run while visiting may add children.
        for (std::size_t i = 0; i < obj.children().size(); ++i) {
            SceneObject& child = *obj.children()[i];
            if (!child.activeInHierarchy() || child.destroyed()) continue;
            // Walking into these here would visit them twice, since canvases are walked by the
            // caller and windows by the loop below.
            if (child.get<UiCanvas>() || child.get<ModalWindow>()) continue;  // drawn on their own
            // A child added after the group was arranged is not in its result and is placed by its
            // anchors for this walk.
            self(self, child, ui_tree::childNode(node, child, group ? &arranged : nullptr), window);
        }
    };
    walk(walk, canvas.object(), ui_tree::rootNode(m), nullptr);
    for (ModalWindow* w : windows) {
        SceneObject& root = w->object();
        // Checked again because a hook run earlier in the walk may have hidden or destroyed the
        // window.
        if (!root.activeInHierarchy() || root.destroyed()) continue;
        windowStart(*w);
        // Worked out from the window's place in the tree, so it keeps the scale, rotation and
        // opacity of its ancestors although it is drawn after the whole canvas tree.
        ui_tree::Node node = ui_tree::nodeOf(root, m);
        node.alpha *= w->windowOpacity();
        walk(walk, root, node, w);
    }
}

bool takesPointer(const SceneObject& obj) {
    for (const auto& c : obj.components()) {
        if (!isComponentAlive(c.get())) continue;
        // A button counts even when it is disabled, so it still shields what lies behind it.
        if (dynamic_cast<const UiButton*>(c.get())) return true;
        if (const auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->enabled() && g->raycastTarget) return true;
    }
    return false;
}

// Stops at the target instead of passing it: 0.9 towards 1 with a step of 0.2 gives 1.
float approach(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// Eases at both ends, with 0 and 1 unchanged; 0.25 becomes about 0.16.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

// ---------------------------------------------------------------------------------------------
UiSystem& UiSystem::of(Engine& engine) {
    if (auto* s = engine.system<UiSystem>()) return *s;
    // Windows animate with tweens started from this system's pass; a system added while the
    // engine walks its systems would pull the list from under it, so the tweens come first.
    if (!engine.system<TweenSystem>()) engine.addSystem<TweenSystem>();
    return engine.addSystem<UiSystem>(engine);
}

UiSystem& uiSystem() { return UiSystem::of(Engine::current()); }

void UiSystem::componentAdded(Component& c) {
    enum : std::uint8_t { kCanvas = 1, kWindow = 2, kButton = 4, kRules = 8 };
    // The casts run once for each concrete type and the answer is kept as bits; later components
    // of that type need only this lookup.
    const auto [at, first] = kindsOf_.try_emplace(&typeid(c), std::uint8_t{0});
    if (first)
        at->second = static_cast<std::uint8_t>(
            (dynamic_cast<UiCanvas*>(&c) ? kCanvas : 0) | (dynamic_cast<ModalWindow*>(&c) ? kWindow : 0) |
            (dynamic_cast<UiButton*>(&c) ? kButton : 0) | (dynamic_cast<UiFocusRules*>(&c) ? kRules : 0));
    const std::uint8_t kinds = at->second;
    if (kinds == 0) return;
    // The bits are tested separately, as one type may belong in several lists.
    if (kinds & kCanvas) canvases_.push_back(dynamic_cast<UiCanvas*>(&c));
    if (kinds & kWindow) windows_.push_back(dynamic_cast<ModalWindow*>(&c));
    if (kinds & kButton) buttons_.push_back(dynamic_cast<UiButton*>(&c));
    if (kinds & kRules) focusRules_.push_back(dynamic_cast<UiFocusRules*>(&c));
}

void UiSystem::componentRemoved(Component& c) {
    // Only addresses are compared, in all four lists; a component that is in none of them changes
    // nothing.
    std::erase(canvases_, &c);
    std::erase(windows_, &c);
    std::erase(buttons_, &c);
    std::erase(focusRules_, &c);
}

void UiSystem::sceneLoaded() {
    // Drops the press and focus state of the previous scene. The component lists are left alone,
    // since they follow componentAdded and componentRemoved.
    pressed_.reset();
    pressOnBackdrop_ = false;
    focus_.reset();
    scope_.reset();
    scopeKnown_ = false;
    focusStack_.clear();
}

std::vector<UiCanvas*> UiSystem::sortedCanvases() const {
    // A copy, so canvases added during a walk do not disturb the caller's loop. The stable sort
    // keeps registration order among equal sorting orders.
    std::vector<UiCanvas*> out = canvases_;
    std::stable_sort(out.begin(), out.end(),
                     [](const UiCanvas* a, const UiCanvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<ModalWindow*> UiSystem::shownWindows(const UiCanvas& canvas) const {
    std::vector<ModalWindow*> out;
    // Windows that are closing are not filtered out, so they go on being drawn while visible;
    // topWindow skips them and they no longer hold the input.
    for (ModalWindow* w : windows_)
        if (w->visible() && w->object().activeInHierarchy() && ui_tree::canvasOf(w->object()) == &canvas)
            out.push_back(w);
    std::stable_sort(out.begin(), out.end(),
                     [](const ModalWindow* a, const ModalWindow* b) { return a->openOrder() < b->openOrder(); });
    return out;
}

ModalWindow* UiSystem::topWindow() const {
    ModalWindow* top = nullptr;
    for (ModalWindow* w : windows_) {
        if (!w->visible() || w->closing() || !w->object().activeInHierarchy() || w->object().destroyed()) continue;
        if (!ui_tree::canvasOf(w->object())) continue;
        // Priority comes first and the later opening breaks a tie: a window of priority 1 stays on
        // top of one of priority 0 opened after it.
        if (!top || w->priority > top->priority || (w->priority == top->priority && w->openOrder() > top->openOrder()))
            top = w;
    }
    return top;
}

// ---------------------------------------------------------------------------------------------
void UiSystem::collectTargets(std::vector<Target>& out) const {
    const ui_tree::Metrics m = ui_tree::metricsFor(engine_.input().screenSize());
    for (UiCanvas* canvas : sortedCanvases()) {
        if (!canvas->activeAndEnabled()) continue;
        walkCanvas(
            *canvas, m, shownWindows(*canvas),
            [&](SceneObject& obj, const ui_tree::Node& node, ModalWindow* window) {
                // Targets are gathered back to front, each with its window so that hitAt can leave
                // out those behind the top one.
                if (takesPointer(obj)) out.push_back({&obj, node, window});
            },
            [](ModalWindow&) {});
    }
}

UiSystem::Hit UiSystem::hitAt(Vec2 screenPx) const {
    std::vector<Target> targets;
    collectTargets(targets);
    const ui_tree::Metrics m = ui_tree::metricsFor(engine_.input().screenSize());
    const Vec2 p = screenPx / m.scale;
    const ModalWindow* top = topWindow();
    // Runs from the last drawn to the first, so the frontmost element containing the point wins.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (it->window && it->window->closing()) continue;  // fading away: neither takes nor blocks
        if (top && it->window != top) continue;             // behind the backdrop
        if (it->node.contains(p)) return {it->object, false};
    }
    // Nothing was hit, yet with a window open the point is on its backdrop and counts as blocked.
    return {nullptr, top != nullptr};
}

SceneObject* UiSystem::elementAt(Vec2 screenPx) const { return hitAt(screenPx).element; }

UiButton* UiSystem::buttonFor(SceneObject* element) {
    for (SceneObject* o = element; o; o = o->parent()) {
        // The nearest button wins even when disabled, so a label inside a button stands for it.
        // The canvas object is itself checked before the search stops there.
        if (auto* b = o->get<UiButton>()) return b;
        if (o->get<UiCanvas>()) break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
void UiSystem::frameTick() {
    // Requests go first so the pointer meets the windows as they now stand, and feedback goes last
    // so a press shows in the same frame.
    applyWindowRequests();
    refreshGesture();
    routePointer();
    updateFocus();
    updateFeedback();
}

void UiSystem::applyWindowRequests() {
    // Most frames nobody asked: no copy, no sort.
    if (std::none_of(windows_.begin(), windows_.end(),
                     [](const ModalWindow* w) { return isComponentAlive(w) && w->requestPending(); }))
        return;
    std::vector<ModalWindow*> windows = windows_;  // opening may run hooks that add windows
    std::stable_sort(windows.begin(), windows.end(),
                     [](const ModalWindow* a, const ModalWindow* b) { return a->openOrder() < b->openOrder(); });
    // Goes in opening order. A window may have been removed by the request of an earlier one,
    // hence the check on each.
    for (ModalWindow* w : windows)
        if (isComponentAlive(w)) w->applyRequest();
}

void UiSystem::refreshGesture() {
    const std::uint64_t frame = engine_.time().frame();
    // Runs once per frame, for whichever of frameTick and pointerOverUi comes first.
    if (gestureFrame_ == frame) return;
    gestureFrame_ = frame;
    const Input& in = engine_.input();
    if (in.pointerPressed()) {
        const Hit h = hitAt(in.pointerPosition());
        // The press decides for the whole gesture: one that began on the UI stays there when
        // dragged off, and one that began in the world does not turn into a UI gesture.
        gestureOnUi_ = h.element || h.blocked;
    } else if (!in.pointerHeld() && !in.pointerReleased()) {
        // Cleared only once the pointer is neither held nor released, so the release frame still
        // gives the answer of the press.
        gestureOnUi_ = false;
    }
}

bool UiSystem::pointerOverUi() {
    refreshGesture();
    const Input& in = engine_.input();
    if (in.pointerPressed() || in.pointerHeld() || in.pointerReleased()) return gestureOnUi_;
    // Without a gesture the hit test runs only when somebody asks, and once per frame at most.
    if (hoverFrame_ != gestureFrame_) {
        hoverFrame_ = gestureFrame_;
        const Hit h = hitAt(in.pointerPosition());
        hoverOnUi_ = h.element || h.blocked;
    }
    return hoverOnUi_;
}

void UiSystem::routePointer() {
    const Input& in = engine_.input();
    const Vec2 at = in.pointerPosition();
    if (in.pointerPressed()) {
        if (UiButton* old = pressed_.get()) old->pressed_ = false;
        const Hit h = hitAt(at);
        UiButton* b = buttonFor(h.element);
        // A press on a button that is not clickable is remembered nowhere, and as it did hit an
        // element it is no backdrop press either.
        pressed_ = b && b->clickable() ? b : nullptr;
        pressOnBackdrop_ = !h.element && h.blocked;
    }
    UiButton* b = pressed_.get();
    if (b && !b->clickable()) {  // switched off or hidden mid-press: the press is void
        b->pressed_ = false;
        pressed_.reset();
        b = nullptr;
    }
    if (!b && !pressOnBackdrop_) return;
    if (!in.pointerHeld() && !in.pointerReleased()) {  // the release never came through
        if (b) b->pressed_ = false;
        pressed_.reset();
        pressOnBackdrop_ = false;
        return;
    }
    const Hit h = hitAt(at);
    const bool over = b && buttonFor(h.element) == b;
    // Sliding off shows the button released and sliding back shows it pressed again; only a
    // release over the same button clicks.
    if (b) b->pressed_ = in.pointerHeld() && over;
    if (!in.pointerReleased()) return;

    // Both the press and the release must be on the backdrop, so a drag out of the window does not
    // close it.
    const bool backdropTap = pressOnBackdrop_ && !h.element && h.blocked;
    // Cleared before any handler runs, so whatever the handler does finds no press under way.
    pressed_.reset();
    pressOnBackdrop_ = false;
    if (b && over) {
        b->pressed_ = false;
        setSelected(&b->object());
        const auto click = b->onClick;  // the call may remove the button or replace its handler
        if (click) click();
    } else if (backdropTap) {
        if (ModalWindow* top = topWindow(); top && top->closeOnBackdrop) top->close();
    }
}

void UiSystem::updateFeedback() {
    constexpr float kPressSeconds = 0.06f, kReleaseSeconds = 0.12f, kFadeSeconds = 0.15f;
    const float dt = engine_.time().unscaledDelta();
    for (UiButton* b : buttons_) {
        const bool live = b->activeAndEnabled();
        const float pressTarget = live && b->pressed_ ? 1.0f : 0.0f;
        // Only an enabled button with interactable off fades; switching the component itself off
        // leaves its look alone.
        const float fadeTarget = b->enabled() && !b->interactable ? 1.0f : 0.0f;
        if (SceneObject* mark = b->disabledMark.get(); mark && mark->activeSelf() != (fadeTarget > 0.0f))
            mark->setActive(fadeTarget > 0.0f);
        if (!b->feedbackStarted_ || !b->object().activeInHierarchy()) {
            b->feedbackStarted_ = true;  // shows right the first time it appears
            b->pressBlend_ = pressTarget;
            b->fadeBlend_ = fadeTarget;
        } else {
            // Each step is the part of the full time that has passed: at 60 frames a second a
            // press moves 0.28 per frame and is done in 4 frames, a release in 8.
            const float pressStep = dt / (pressTarget > b->pressBlend_ ? kPressSeconds : kReleaseSeconds);
            b->pressBlend_ = approach(b->pressBlend_, pressTarget, pressStep);
            b->fadeBlend_ = approach(b->fadeBlend_, fadeTarget, dt / kFadeSeconds);
        }
        // The settings are compared along with the blends, so a changed pressedScale is applied to
        // a button at rest, while an unchanged button writes nothing and reports no motion.
        const UiButton::AppliedFeedback now{b->pressBlend_, b->fadeBlend_, b->pressedScale, b->pressedDarken,
                                            b->disabledAlpha};
        if (now == b->applied_) continue;
        b->applied_ = now;
        engine_.noteMotion(Motion::Lively);  // a press easing in or out, a button fading
        if (UiRect* r = b->object().get<UiRect>()) {
            // Only the blend value moves linearly; the curve is applied here. With pressedScale
            // 0.9 a half-done press gives a scale of 0.95.
            const float p = smooth(b->pressBlend_);
            r->feedbackScale_ = lerp(1.0f, b->pressedScale, p);
            r->feedbackDarken_ = lerp(1.0f, b->pressedDarken, p);
            r->feedbackAlpha_ = lerp(1.0f, b->disabledAlpha, smooth(b->fadeBlend_));
        }
    }
}

// ---------------------------------------------------------------------------------------------
void UiSystem::drawOverlay(const DrawContext& ctx) {
    const ui_tree::Metrics m = ui_tree::metricsFor(engine_.input().screenSize());
    if (!(ctx.outputPx.x > 0.0f) || !(ctx.outputPx.y > 0.0f)) return;
    // Uses the size of the output, which may differ from the screen: a 1080x1920 canvas drawn to
    // 540x960 gets a factor of 0.5 on each axis.
    const UiDrawContext dc{
        ctx.painter, {ctx.outputPx.x / m.size.x, ctx.outputPx.y / m.size.y}, ctx.outputPx.y, textScale};
    for (UiCanvas* canvas : sortedCanvases()) {
        if (!canvas->activeAndEnabled()) continue;
        walkCanvas(
            *canvas, m, shownWindows(*canvas),
            [&](SceneObject& obj, const ui_tree::Node& node, ModalWindow*) {
                // Also skips NaN. The children are still walked, but zero opacity multiplies down
                // to them.
                if (!(node.alpha > 0.0f)) return;
                const UiPlacement at{node.rect, node.toCanvas, node.alpha, node.darken};
                for (std::size_t i = 0; i < obj.components().size(); ++i) {
                    auto* g = dynamic_cast<UiGraphic*>(obj.components()[i].get());
                    if (g && g->activeAndEnabled()) g->drawUi(dc, at);
                }
            },
            [&](ModalWindow& w) {
                const Color c = w.backdropColor;
                // Drawn before the window's own objects and over all that came earlier. It is 4
                // pixels larger than the output each way, so no edge stays uncovered, and it fades
                // with the window.
                ctx.painter.roundedRect(ctx.outputPx * 0.5f, ctx.outputPx + Vec2{4.0f, 4.0f}, 0.0f,
                                        c.withAlpha(c.a * w.visibility()));
            });
    }
    // Comes after all canvases, so the ring lies over them.
    drawFocusRing(ctx, m);
}

// ---------------------------------------------------------------------------------------------
std::optional<Vec2> UiSystem::clickPoint(std::string_view objectName, std::string& error) const {
    const std::string quoted = "'" + std::string(objectName) + "'";
    // Several objects may share the name. The first usable one wins, and the first refusal is
    // reported only if none is usable.
    std::string refusal;
    const ModalWindow* top = topWindow();
    const ui_tree::Metrics m = ui_tree::metricsFor(engine_.input().screenSize());
    for (SceneObject* o : engine_.allObjects()) {
        if (o->name() != objectName || !o->activeInHierarchy() || o->destroyed()) continue;
        const UiCanvas* canvas = ui_tree::canvasOf(*o);
        if (!canvas || !canvas->activeAndEnabled()) continue;
        if (const UiButton* b = buttonFor(o); b && !b->clickable()) {
            if (refusal.empty()) refusal = quoted + " is not interactable";
            continue;
        }
        // While a window is open only the window object and what lies below it can be clicked.
        if (top && !isWithin(*o, top->object())) {
            if (refusal.empty()) refusal = quoted + " is covered by an open window";
            continue;
        }
        const ui_tree::Node node = ui_tree::nodeOf(*o, m);
        // The centre of the unscaled box goes through the map, so the point is also the centre of
        // a scaled or turned element, in screen pixels.
        return node.toCanvas.apply(node.rect.centre()) * m.scale;
    }
    error = refusal.empty() ? "no active UI object named " + quoted : refusal;
    return std::nullopt;
}

}  // namespace rf
