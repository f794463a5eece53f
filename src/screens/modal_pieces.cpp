/*
 * Builds modal windows out of small UI parts such as cards, title bars, pills, badges and footers.
 * A window starts with card(), gets its contents and a footer() on the returned Card, and ends
 * with finishWindow(), which puts the key handling and the window component on the root. Each new
 * object is created through make(), and the builders then add images, labels or buttons to it.
 * Titles, pills and bar buttons take their ink from pal::inkOn of the fill below them, so a new
 * accent or fill needs no separate text colour.
 */
#include "screens/modal_pieces.h"

#include <utility>

#include "screens/modal_keys.h"
#include "screens/wrapping_label.h"

namespace rowfall::modal_pieces {

SceneObject& make(SceneObject& parent, const std::string& name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

// Takes a positive distance downwards from the parent's top centre, while offsets grow upwards,
// hence the minus: fromTop 200 becomes y = -200.
UiRect fromTop(float fromTop, Vec2 size, float x) { return UiRect::anchored({0.5f, 1.0f}, {x, -fromTop}, size); }

UiRect fromBottom(float fromBottom, Vec2 size, float x) {
    return UiRect::anchored({0.5f, 0.0f}, {x, fromBottom}, size);
}

rf::UiLabel& text(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& value, float size,
                  Color colour, bool bold) {
    return make(parent, name, r).add<rf::UiLabel>(value, size, colour, bold);
}

// Differs from text() in the label class and in never being bold. Callers get it as a plain
// UiLabel.
rf::UiLabel& message(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& value,
                     float size, Color colour) {
    return make(parent, name, r).add<WrappingLabel>(value, size, colour, false);
}

Card titleBar(SceneObject& root, SceneObject& panel, Color accent, const std::string& heading, float margin) {
    // Bands are placed by their centre, so an offset of half the height puts the bar's top on the
    // panel's top edge. The Edge band below uses the same rule to cover exactly the lowest
    // kCardRadius of the bar.
    SceneObject& bar = make(panel, "TitleBar", UiRect::horizontalBand(1.0f, -kTitleBarHeight / 2, kTitleBarHeight));
    bar.add<rf::UiImage>(accent, kCardRadius);
    // Squares the bar's lower corners where it meets the panel.
    make(bar, "Edge", UiRect::horizontalBand(0.0f, kCardRadius / 2, kCardRadius)).add<rf::UiImage>(accent);
    const Color ink = pal::inkOn(accent);
    rf::UiLabel& title = text(bar, "Title", UiRect::stretch({margin, margin, 0, 0}), heading, 64.0f, ink, true);
    if (ink == pal::kText) title.shadow = kTextShadow;  // light ink on a deep accent
    return {root, panel, bar, title};
}

Card card(SceneObject& canvas, const std::string& name, Vec2 size, Color accent, const std::string& heading,
          bool roomForCross) {
    SceneObject& root = make(canvas, name, UiRect::stretch());
    SceneObject& panel = make(root, "Card", UiRect::anchored({0.5f, 0.5f}, {0.0f, 40.0f}, size));
    panel.add<rf::UiImage>(pal::kPanelRaised, kCardRadius).shadow = kCardShadow;
    // The wider margin keeps a long heading clear of closeCross: its centre is 78 from the right
    // edge and it is 92 wide, so it reaches 78 + 46 = 124, just inside 130.
    return titleBar(root, panel, accent, heading, roomForCross ? 130.0f : 50.0f);
}

rf::ModalWindow& finish(SceneObject& root) { return root.add<rf::ModalWindow>(); }

SceneObject& pill(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& label,
                  std::optional<SpriteShape> icon, Color fill, std::function<void()> click, float fontSize) {
    const Color ink = pal::inkOn(fill);
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(fill, 999.0f).shadow = kButtonShadow;
    b.add<rf::UiButton>(std::move(click));
    const float h = r.sizeDelta.y;
    const float iconSize = h * 0.44f;
    float left = 48.0f, right = 48.0f;
    // With an icon the label starts 10 after the icon's right edge. At height 100 the icon is 44
    // wide and centred at 50, so it ends at 72 and the label begins at 82.
    if (icon) {
        make(b, "Icon", UiRect::anchored({0.0f, 0.5f}, {h * 0.5f, 0.0f}, {iconSize, iconSize}))
            .add<rf::UiImage>(rf::SpriteId(*icon), ink);
        left = h * 0.5f + iconSize * 0.5f + 10.0f;
        right = 36.0f;
    }
    text(b, "Label", UiRect::stretch({left, right, 0, 0}), label, fontSize, ink, true);
    return b;
}

SceneObject& roundButton(SceneObject& parent, const std::string& name, const UiRect& r, SpriteShape icon, Color fill,
                         Color ink, std::function<void()> click) {
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(fill, 999.0f);
    b.add<rf::UiButton>(std::move(click));
    // The icon is sized from sizeDelta.y, so r needs a fixed height: a 92 high button gets a 46
    // icon.
    const float s = r.sizeDelta.y * 0.5f;
    make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {s, s})).add<rf::UiImage>(rf::SpriteId(icon), ink);
    return b;
}

SceneObject& barButton(SceneObject& titleBar, const std::string& name, const UiRect& r, SpriteShape icon,
                       std::function<void()> click) {
    const rf::UiImage* bar = titleBar.get<rf::UiImage>();
    // A bar without an image falls back to the ink that suits pal::kPanel.
    const Color ink = pal::inkOn(bar ? bar->color : pal::kPanel);
    // A darker disc under a light icon, a lighter one under a dark icon: the icon stands out more.
    const Color veil = ink == pal::kText ? Color{0.0f, 0.0f, 0.0f, 0.2f} : Color{1.0f, 1.0f, 1.0f, 0.3f};
    return roundButton(titleBar, name, r, icon, veil, ink, std::move(click));
}

SceneObject& closeCross(SceneObject& titleBar, const std::string& name, std::function<void()> click) {
    return barButton(titleBar, name, UiRect::anchored({1.0f, 0.5f}, {-78.0f, 0.0f}, {92.0f, 92.0f}), SpriteShape::Close,
                     std::move(click));
}

SceneObject& badge(SceneObject& parent, const std::string& name, const UiRect& r, Color fill, SpriteShape icon,
                   Color ink, float iconShare) {
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), fill).shadow =
        rf::UiShadow{{0.0f, -8.0f}, Color{0.0f, 0.0f, 0.0f, 0.3f}, 0.0f};
    // iconShare is the icon's part of the badge height: 0.5 on a height of 120 gives a 60 by 60
    // icon.
    const float s = r.sizeDelta.y * iconShare;
    make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {s, s})).add<rf::UiImage>(rf::SpriteId(icon), ink);
    return b;
}

void halo(SceneObject& parent, const UiRect& r, Color colour) {
    make(parent, "Halo", r).add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), colour.withAlpha(0.55f));
}

// Either button may be null, which leaves its key without effect. A paged window sets previous and
// next on the returned component.
ModalKeys& keys(SceneObject& root, SceneObject* confirm, SceneObject* cancel) {
    auto& k = root.add<ModalKeys>();
    k.confirm = confirm;
    k.cancel = cancel;
    return k;
}

namespace {
SceneObject& footerButton(Card& c, FooterButton b, const FooterSize& size, float x) {
    return pill(c.card, b.name, fromBottom(110.0f, {size.width, size.height}, x), b.label, b.icon, b.fill,
                std::move(b.click), b.fontSize);
}
}  // namespace

// The single button fills both places of the Footer, so a caller that reads either one gets a real
// button.
Footer footer(Card& c, FooterButton action, FooterSize size) {
    SceneObject& only = footerButton(c, std::move(action), size, 0.0f);
    return {only, only};
}

Footer footer(Card& c, FooterButton safe, FooterButton action, FooterSize size) {
    // Half a width plus half the gap on each side of the middle: width 300 and gap 40 give x =
    // 170, so each button spans 20 to 320 from the centre.
    const float x = (size.width + size.gap) / 2.0f;
    SceneObject& left = footerButton(c, std::move(safe), size, -x);
    SceneObject& right = footerButton(c, std::move(action), size, x);
    // The action comes first although it stands on the right, the reverse of the parameter order;
    // swapping the two would exchange the buttons for every caller.
    return {right, left};
}

// Both components must go on the same root, because ModalKeys looks for the ModalWindow on its own
// object and ignores all keys without one.
SceneObject& finishWindow(Card& c, SceneObject* confirm, SceneObject* cancel) {
    keys(c.root, confirm, cancel);
    finish(c.root);
    return c.root;
}

}  // namespace rowfall::modal_pieces
