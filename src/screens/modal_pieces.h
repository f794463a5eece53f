#pragma once
// The pieces the modal windows are built from: a card with its title bar, pill and round buttons,
// badges, text, and the footer of one or two buttons that most windows end with. Only the window
// builders use them (modal_windows.cpp, help_window.cpp); the names are short on purpose, so a
// window reads like a scene file.
#include <functional>
#include <optional>
#include <string>

#include "content/palette.h"
#include "platform/scene/object.h"
#include "platform/ui/ui.h"
#include "screens/modal_listener.h"

namespace rowfall {

class ModalKeys;

namespace modal_pieces {

namespace pal = ui_palette;
using rf::Color;
using rf::SceneObject;
using rf::SpriteShape;
using rf::UiRect;
using rf::Vec2;

inline constexpr float kCardRadius = 56.0f;
inline constexpr float kTitleBarHeight = 150.0f;
inline constexpr float kButtonHeight = 140.0f;
inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kInkOnLight = pal::kInk;
inline const rf::UiShadow kCardShadow{{0.0f, -18.0f}, Color{0.0f, 0.0f, 0.0f, 0.45f}, 30.0f};
inline const rf::UiShadow kButtonShadow{{0.0f, -9.0f}, Color{0.02f, 0.03f, 0.08f, 0.38f}, 12.0f};
inline const rf::UiShadow kTextShadow{{0.0f, -4.0f}, Color{0.0f, 0.0f, 0.0f, 0.35f}, 0.0f};

SceneObject& make(SceneObject& parent, const std::string& name, const UiRect& r);

/// A rect centred `fromTop` below the top edge of its parent, `x` right of its middle.
UiRect fromTop(float fromTop, Vec2 size, float x = 0.0f);
/// A rect centred `fromBottom` above the bottom edge of its parent.
UiRect fromBottom(float fromBottom, Vec2 size, float x = 0.0f);

rf::UiLabel& text(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& value, float size,
                  Color colour, bool bold = false);
/// A message whose length the opener decides: wrapped to its rect.
rf::UiLabel& message(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& value,
                     float size = 44.0f, Color colour = pal::kTextMuted);

/// Runs a component's handler when clicked, and nothing once the component is gone.
template <class T>
std::function<void()> call(T& target, void (T::*method)()) {
    return boundMethod(target, method);
}

struct Card {
    SceneObject& root;      // the window, stretched over the canvas
    SceneObject& card;      // the panel
    SceneObject& titleBar;  // the coloured band across the panel's top
    rf::UiLabel& title;
};

/// The coloured band across the top of `panel` with its title (in the accent's ink), `margin` clear
/// of each end.
Card titleBar(SceneObject& root, SceneObject& panel, Color accent, const std::string& heading, float margin);
/// A window root named `name` with a rounded panel and a coloured title bar; `roomForCross` keeps
/// the title clear of a close cross at the bar's right.
Card card(SceneObject& canvas, const std::string& name, Vec2 size, Color accent, const std::string& heading,
          bool roomForCross = false);

/// The window kit goes on last: it hides the children built before it.
rf::ModalWindow& finish(SceneObject& root);

/// A pill button: an optional icon at the left and a centred label, both in the fill's ink.
SceneObject& pill(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& label,
                  std::optional<SpriteShape> icon, Color fill, std::function<void()> click, float fontSize = 54.0f);
/// A round button with an icon.
SceneObject& roundButton(SceneObject& parent, const std::string& name, const UiRect& r, SpriteShape icon, Color fill,
                         Color ink, std::function<void()> click);
/// A round button on a title bar: a veil over the bar's accent, the icon in the bar's ink.
SceneObject& barButton(SceneObject& titleBar, const std::string& name, const UiRect& r, SpriteShape icon,
                       std::function<void()> click);
/// The close cross at the right of a title bar.
SceneObject& closeCross(SceneObject& titleBar, const std::string& name, std::function<void()> click);
inline SceneObject& closeCross(Card& c, const std::string& name, std::function<void()> click) {
    return closeCross(c.titleBar, name, std::move(click));
}

/// A disc with an icon on it (the window's picture).
SceneObject& badge(SceneObject& parent, const std::string& name, const UiRect& r, Color fill, SpriteShape icon,
                   Color ink, float iconShare = 0.56f);
/// A soft halo behind a badge.
void halo(SceneObject& parent, const UiRect& r, Color colour);

/// Which buttons Enter and Escape press.
ModalKeys& keys(SceneObject& root, SceneObject* confirm, SceneObject* cancel);

/// One button of a footer.
struct FooterButton {
    std::string name;
    std::string label;
    std::optional<SpriteShape> icon;
    Color fill;
    std::function<void()> click;
    float fontSize = 54.0f;
};

/// A footer's buttons: `width` x `height` each, `gap` apart when there are two.
struct FooterSize {
    float width = 330.0f;
    float height = kButtonHeight;
    float gap = 40.0f;
};

/// The buttons along a card's bottom, centred 110 above its edge. With one, Enter and Escape both
/// press it; with two, the safe choice (cancel, not now) sits left for Escape and the action right
/// for Enter.
struct Footer {
    SceneObject& action;
    SceneObject& safe;
};
Footer footer(Card& c, FooterButton action, FooterSize size = {});
Footer footer(Card& c, FooterButton safe, FooterButton action, FooterSize size = {});

/// The end of every window: Enter presses `confirm` and Escape `cancel` (either may be null), then
/// the window kit. Returns the window's root.
SceneObject& finishWindow(Card& c, SceneObject* confirm, SceneObject* cancel);
inline SceneObject& finishWindow(Card& c, const Footer& f) { return finishWindow(c, &f.action, &f.safe); }

}  // namespace modal_pieces
}  // namespace rowfall
