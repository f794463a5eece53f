#pragma once
// What the user interface shows and what it does: images, labels, buttons and small looping
// animations. They sit on objects with a UiRect under a UiCanvas; the UiSystem draws them after
// the world and routes the pointer to buttons.
//
// Sections:
//   UiPlacement, UiDrawContext, UiGraphic   the drawing contract (for custom UI graphics too)
//   UiShadow, UiImage, UiLabel              panels, icons, progress bars, text
//   UiButton                                press-and-release clicks with visual feedback
//   UiAnimation                             pulse, bob, spin, blink
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/render/painter.h"
#include "platform/render/sprites.h"
#include "platform/render/text.h"
#include "platform/ui/ui_rect.h"

namespace rf {

/// Where a graphic draws: its laid-out rect and the map to the canvas as shown.
struct UiPlacement {
    UiBox rect{};            // canvas units, before scales
    UiTransform toCanvas{};  // layout space to the canvas as shown
    float alpha = 1.0f;      // inherited opacity
    float darken = 1.0f;     // button press feedback, multiplies the colour
};

/// A box as the painter wants it: centre and size in output pixels (y down) and a turn.
struct UiPixelBox {
    Vec2 centre{};
    Vec2 size{};
    float rotationDeg = 0.0f;  // counter-clockwise as seen
};

struct UiDrawContext {
    Painter& painter;
    Vec2 unitPx;             // output pixels per canvas unit, per axis
    float outputHeight;      // pixels
    float textScale = 1.0f;  // the player's text size: labels grow by it

    /// A canvas point (y up) to an output pixel (y down).
    [[nodiscard]] Vec2 toPixels(Vec2 canvasPoint) const {
        return {canvasPoint.x * unitPx.x, outputHeight - canvasPoint.y * unitPx.y};
    }
    /// A box of the layout space, as shown, in output pixels.
    [[nodiscard]] UiPixelBox pixelBox(const UiPlacement& at, const UiBox& box) const;
    /// A length in canvas units to pixels (vertical scale).
    [[nodiscard]] float pixels(float units) const { return units * unitPx.y; }
};

/// Base of everything the UI draws. The UiSystem calls drawUi for each enabled graphic of each
/// active UI object, parents before children and components in order.
class UiGraphic : public Component {
  public:
    UiGraphic() = default;
    UiGraphic(const UiGraphic&) = default;
    /// Takes the pointer: a press on it belongs to the UI (and goes to its button, if any).
    bool raycastTarget = true;
    virtual void drawUi(const UiDrawContext& ctx, const UiPlacement& at) = 0;
};

/// A soft drop shadow under a panel, a button or a label.
struct UiShadow {
    Vec2 offset{0.0f, -10.0f};  // canvas units
    Color color{0.02f, 0.03f, 0.08f, 0.35f};
    float softness = 14.0f;  // canvas units of blur (images only)
};

// ---------------------------------------------------------------------------------------------
enum class UiFill { Horizontal, Radial };

/// A sprite in its rect, or without a sprite a plain rounded rectangle (panels, pills, bars).
class UiImage : public Script<UiImage, UiGraphic> {
  public:
    UiImage() = default;
    explicit UiImage(Color c, float radius = 0.0f) : color(c), cornerRadius(radius) {}
    UiImage(SpriteId s, Color c) : sprite(s), color(c) {}

    std::optional<SpriteId> sprite;
    Color color{};
    /// The shown share (0..1): left to right, or clockwise from twelve o'clock.
    float fillAmount = 1.0f;
    UiFill fillMode = UiFill::Horizontal;
    /// Corner radius of the plain rectangle, canvas units (clamped to half the short side).
    float cornerRadius = 0.0f;
    /// Fit the sprite's own proportions inside the rect instead of stretching it.
    bool preserveAspect = false;
    std::optional<UiShadow> shadow;

    void drawUi(const UiDrawContext& ctx, const UiPlacement& at) override;
    void report(StateReport& r) const override;

  private:
    void drawPanelShadow(const UiDrawContext& ctx, const UiPixelBox& whole, Vec2 off, float soft, float radiusPx,
                         Color layerColor);
    void drawPanel(const UiDrawContext& ctx, const UiPixelBox& box, float radiusPx, Color color);
    // What was drawn last time, to tell a panel that stays put from one that moves.
    std::uint64_t lastShadowKey_ = 0;
    std::uint64_t lastPanelKey_ = 0;
};

/// Text in its rect, drawn through CachedText: the texture is rendered again only when the text,
/// the pixel size or the weight changes (scaling animations reuse it).
class UiLabel : public Script<UiLabel, UiGraphic> {
  public:
    UiLabel() { raycastTarget = false; }
    UiLabel(std::string t, float size, Color c = {}, bool isBold = false) : UiLabel() {
        text = std::move(t);
        fontSize = size;
        color = c;
        bold = isBold;
    }

    std::string text;
    float fontSize = 48.0f;  // canvas units (reference pixels)
    Color color{};
    /// Which edge or centre of the rect the text block sits on.
    TextAlignment alignment{};
    bool bold = false;
    /// Shrinks the text to fit the rect (its width and its height) rather than spill over it.
    bool shrinkToFit = true;
    std::optional<UiShadow> shadow;

    void drawUi(const UiDrawContext& ctx, const UiPlacement& at) override;
    void report(StateReport& r) const override;

    /// The text block as last drawn, in output pixels (origin top-left, y down), and the type size
    /// it showed at; empty when the last draw showed nothing.
    struct Shown {
        UiBox box;
        float sizePx = 0.0f;
    };
    [[nodiscard]] const std::optional<Shown>& shown() const { return shown_; }

  private:
    CachedText cache_;
    std::optional<Shown> shown_;
};

// ---------------------------------------------------------------------------------------------
/// A click is a press and a release over the same button, which must be the topmost interactable
/// element under the pointer (a press on an icon or label inside the button counts as the button).
/// While pressed it shrinks and its UiImage darkens; while not interactable it is faded.
class UiButton : public Script<UiButton> {
  public:
    UiButton() = default;
    explicit UiButton(std::function<void()> click) : onClick(std::move(click)) {}

    bool interactable = true;
    /// Bound to an operation of the game; may be empty.
    std::function<void()> onClick;
    float pressedScale = 0.94f;
    float pressedDarken = 0.82f;
    float disabledAlpha = 0.45f;
    /// Where the keyboard and controller focus starts on its screen or in its window (the main
    /// action, a window's safe choice); without one it starts on the first button in reading order.
    bool focusFirst = false;

    /// Interactable, enabled and active.
    [[nodiscard]] bool clickable() const { return interactable && activeAndEnabled(); }
    /// Being held down with the pointer over it.
    [[nodiscard]] bool pressed() const { return pressed_; }
    void report(StateReport& r) const override;

  private:
    friend class UiSystem;
    bool pressed_ = false;
    bool feedbackStarted_ = false;  // the first update snaps instead of easing
    float pressBlend_ = 0.0f;       // 0 released .. 1 pressed
    float fadeBlend_ = 0.0f;        // 0 normal .. 1 faded
    // What the UiRect was last given, so a button at rest costs nothing a frame.
    struct AppliedFeedback {
        float press = -1.0f, fade = -1.0f, scale = 0.0f, darken = 0.0f, alpha = 0.0f;
        bool operator==(const AppliedFeedback&) const = default;
    };
    AppliedFeedback applied_{};
};

// ---------------------------------------------------------------------------------------------
enum class UiAnimationKind {
    Pulse,  // the scale swells by `amplitude` (0.08 = 8%) and back
    Bob,    // up and down by `amplitude` canvas units (world units on non-UI objects)
    Spin,   // one clockwise turn per period
    Blink,  // the UiImage/UiLabel alpha dips by `amplitude` (1 = to nothing) and back
};

/// A looping animation of its object, running while the component is enabled. While on it owns
/// the property it animates (scale, rotation, the rect's anchored y, or the colour's alpha);
/// switching it off (or deactivating the object) puts that back as it was when it started.
class UiAnimation : public Script<UiAnimation> {
  public:
    UiAnimation() = default;
    explicit UiAnimation(UiAnimationKind k, float amp = 0.08f, float seconds = 1.0f)
        : kind(k), amplitude(amp), period(seconds) {}

    UiAnimationKind kind = UiAnimationKind::Pulse;
    float amplitude = 0.08f;
    float period = 1.0f;  // seconds per cycle
    /// Real time: keeps playing while the game's time scale is 0 (menus over a paused game).
    bool unscaledTime = false;
    /// Where in the cycle it starts (0..1), to stagger several.
    float phase = 0.0f;

    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

  private:
    void apply(float cycle);
    void restore();
    bool running_ = false;
    UiAnimationKind runningKind_ = UiAnimationKind::Pulse;
    float time_ = 0.0f;
    Vec3 baseScale_{1.0f, 1.0f, 1.0f};
    float baseRotation_ = 0.0f;
    float baseY_ = 0.0f;  // anchored position (or local position) of a bobbing object
    float baseImageAlpha_ = 1.0f;
    float baseLabelAlpha_ = 1.0f;
};

}  // namespace rf
