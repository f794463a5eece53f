#pragma once
// The UI system: draws every canvas after the world and routes the pointer to buttons.
//
// Drawing: canvases in ascending sortingOrder (ties in creation order); within a canvas depth-first
// in hierarchy order, parents before children, components in order, inactive objects skipped.
// Windows (ModalWindow) that show are drawn after the rest of their canvas, oldest first, each
// over its dim backdrop.
//
// Input (frameTick, step 5 of the frame): a press goes to the topmost element under the pointer
// that takes the pointer (a UiGraphic with raycastTarget, or a UiButton); the nearest UiButton on it
// or above it gets the press, and a release over the same button clicks it. While a window is open
// only the most recently opened one gets input; everything else lies behind its backdrop.
//
// Focus (ui_focus.cpp): the keyboard and the controller walk the buttons of the top window, or of
// the screen when no window is open. The arrows, the d-pad or the stick move the focus to the
// nearest button that way; Enter, Space or A press it as a click would. A window takes the focus
// when it opens (on its button marked focusFirst, its safe choice) and gives it back when it closes.
// The focus is never on a button that cannot be clicked, and its ring shows only once a key or a
// controller button has been pressed (a pointer press hides it again).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/modal_window.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace rf {

namespace ui_tree {
struct Metrics;
}

/// A scene's own rules for the focus walk, on any object of the scene.
class UiFocusRules : public Script<UiFocusRules> {
  public:
    /// Off where the arrows mean something else on the screen itself (the game aims with them);
    /// windows always have a walk.
    bool screenWalk = true;
    /// Called when the focus cannot move further that way; true if the screen handled it (the
    /// calendar turns the month).
    std::function<bool(SceneObject& from, NavDirection direction)> onEdge;
};

class UiSystem : public EngineSystem, public OverlayPass {
  public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The UI system of an engine, added on first use.
    static UiSystem& of(Engine& engine);

    /// Every label's type grows by this (the player's text size: 1 normal, kLargeText large).
    float textScale = 1.0f;
    static constexpr float kLargeText = 1.25f;

    // EngineSystem
    void frameTick() override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;
    void sceneLoaded() override;
    // OverlayPass
    void drawOverlay(const DrawContext& ctx) override;

    /// True when the pointer's current gesture belongs to the UI: the press (this frame or the one
    /// still held or just released) landed on a UI element or on a window's backdrop. With the
    /// pointer up, whether it is over such an element now. Game input ignores the pointer then.
    /// Valid during the whole frame, including the per-frame hooks that run before frameTick.
    [[nodiscard]] bool pointerOverUi();

    /// The object last clicked, or set by the game; null once it is removed.
    [[nodiscard]] SceneObject* selected() const { return selected_.get(); }
    void setSelected(SceneObject* obj) { selected_ = obj; }

    /// The centre, in screen pixels (origin bottom-left, y up), of the active UI object named
    /// `objectName` as shown; or nothing, with `error` set: "no active UI object named 'X'",
    /// "'X' is not interactable" (its button is off), "'X' is covered by an open window".
    [[nodiscard]] std::optional<Vec2> clickPoint(std::string_view objectName, std::string& error) const;

    /// The topmost UI object under a screen point that takes the pointer (a window's backdrop
    /// counts as nothing), honouring open windows; null if none.
    [[nodiscard]] SceneObject* elementAt(Vec2 screenPx) const;
    /// The open window that takes the input, or null.
    [[nodiscard]] ModalWindow* topWindow() const;
    [[nodiscard]] const std::vector<UiCanvas*>& canvases() const { return canvases_; }

    // --- focus
    /// The focused button's object, valid for the current window or screen; null if none.
    [[nodiscard]] SceneObject* focused();
    /// The ring shows (a key or controller button was pressed since the last pointer press).
    [[nodiscard]] bool focusRingShown() const { return ringShown_; }
    /// True when Enter, Space or A this frame go to the focused button: screens and windows that
    /// handle those keys themselves leave them alone then.
    [[nodiscard]] bool focusTakesConfirm();
    /// Moves the focus to this object's button (it must be clickable in the current scope).
    void focus(SceneObject* obj);
    /// A script used this frame's direction itself (a paged window turning its page): the focus stays.
    void claimNavigation();
    /// A script takes all of this frame's keys for itself (a name being typed): the focus neither
    /// moves nor presses.
    void claimKeys();

  private:
    struct Target;  // an element that takes the pointer, as placed this frame
    struct Hit {
        SceneObject* element = nullptr;  // topmost element under the point, null if none
        bool blocked = false;            // on an open window's backdrop
    };

    [[nodiscard]] std::vector<UiCanvas*> sortedCanvases() const;
    /// The windows of one canvas that show, oldest request first.
    [[nodiscard]] std::vector<ModalWindow*> shownWindows(const UiCanvas& canvas) const;
    void collectTargets(std::vector<Target>& out) const;
    [[nodiscard]] Hit hitAt(Vec2 screenPx) const;
    [[nodiscard]] static UiButton* buttonFor(SceneObject* element);
    void applyWindowRequests();
    void refreshGesture();
    void routePointer();
    void updateFeedback();
    // focus (ui_focus.cpp)
    struct FocusCandidate;
    [[nodiscard]] std::vector<FocusCandidate> focusCandidates() const;
    void syncFocusScope();
    [[nodiscard]] SceneObject* initialFocus(const std::vector<FocusCandidate>& candidates) const;
    void moveFocus(NavDirection direction);
    void updateFocus();
    void drawFocusRing(const DrawContext& ctx, const ui_tree::Metrics& m);

    Engine& engine_;
    std::vector<UiCanvas*> canvases_;
    std::vector<ModalWindow*> windows_;
    std::vector<UiButton*> buttons_;
    std::vector<UiFocusRules*> focusRules_;
    // Which of the four lists above a component class belongs in (bits), found once per class: the
    // four casts of every component made (the aim's dots, dozens a frame) cost more than making it.
    std::unordered_map<const std::type_info*, std::uint8_t> kindsOf_;
    Ref<SceneObject> selected_;
    Ref<UiButton> pressed_;
    bool pressOnBackdrop_ = false;
    // the gesture, decided once per frame
    std::uint64_t gestureFrame_ = ~std::uint64_t{0};
    bool gestureOnUi_ = false;
    std::uint64_t hoverFrame_ = ~std::uint64_t{0};
    bool hoverOnUi_ = false;
    // focus
    Ref<SceneObject> focus_;
    Ref<SceneObject> scope_;  // the window the focus is in; empty for the screen
    bool scopeKnown_ = false;
    std::vector<std::pair<Ref<SceneObject>, Ref<SceneObject>>> focusStack_;  // (scope, focus) to return to
    bool ringShown_ = false;
    std::uint64_t navClaimedFrame_ = ~std::uint64_t{0};
    std::uint64_t keysClaimedFrame_ = ~std::uint64_t{0};
};

/// The UI system of the current engine (added on first use).
UiSystem& uiSystem();

}  // namespace rf
