/*
 * Assembles small interface controls by nesting objects under a parent: a rounded panel with the
 * shared shadow, then an icon, then a button or label whose reference goes back to the caller to
 * wire up or fill in.
 */
#include "scenes/scene_pieces.h"

#include "content/color_theme.h"
#include "content/palette.h"

namespace rowfall {

namespace pal = ui_palette;
using rf::UiRect;

namespace {

const rf::UiShadow kRaisedShadow{{0, -6}, rf::Color{0, 0, 0, 0.3f}, 10};

}  // namespace

rf::UiButton& roundIconButton(rf::SceneObject& parent, const char* name, const UiRect& r, rf::SpriteShape icon,
                              rf::Color ink, float iconSize) {
    rf::SceneObject& b = rf::createUiObject(parent, name, r);
    // The radius is half of sizeDelta.y, so r needs both vertical anchors at one height: 120 by
    // 120 gives radius 60, a circle.
    b.add<rf::UiImage>(pal::kPanel, r.sizeDelta.y * 0.5f).shadow = kRaisedShadow;
    rf::createUiObject(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {iconSize, iconSize}))
        .add<rf::UiImage>(icon, ink);
    return b.add<rf::UiButton>();
}

rf::UiLabel& starPill(rf::SceneObject& parent, const UiRect& r, float iconSize, rf::UiMargins textMargins) {
    rf::SceneObject& stars = rf::createUiObject(parent, "StarPill", r);
    stars.add<rf::UiImage>(pal::kPanel, r.sizeDelta.y * 0.5f).shadow = kRaisedShadow;
    // The icon is centred 60 from the left edge; textMargins must keep the count clear of it.
    rf::createUiObject(stars, "StarIcon", UiRect::anchored({0, 0.5f}, {60, 0}, {iconSize, iconSize}))
        .add<rf::UiImage>(rf::SpriteShape::Star, pal::kYellow);
    auto& starText = rf::createUiObject(stars, "StarText", UiRect::stretch(textMargins))
                         .add<rf::UiLabel>("0", 50.0f, pal::kText, true);
    starText.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    return starText;
}

}  // namespace rowfall
