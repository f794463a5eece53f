#pragma once
// Pieces that more than one screen's top bar is made of, so the home screen, the calendar and the
// ball shop show the same star pill and the same round icon buttons.
#include "platform/ui/ui.h"

namespace rowfall {

/// A round panel with a shadow and an icon in its middle, pressed like a button.
rf::UiButton& roundIconButton(rf::SceneObject& parent, const char* name, const rf::UiRect& r, rf::SpriteShape icon,
                              rf::Color ink, float iconSize);

/// The star count: a pill with the star icon on the left and the count beside it.
/// Returns the count's label (the launchers' StarText).
rf::UiLabel& starPill(rf::SceneObject& parent, const rf::UiRect& r, float iconSize, rf::UiMargins textMargins);

}  // namespace rowfall
