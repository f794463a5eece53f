/*
 * Chooses a text colour by comparing contrast ratios against the fill.
 */
#include "content/palette.h"

#include "content/color_theme.h"

namespace rowfall::ui_palette {

rf::Color inkOn(rf::Color fill, rf::Color light) {
    const float onLight = My::ColorTheme::ContrastRatio(light, fill);
    if (onLight >= kMinTextContrast) return light;
    // Neither ink need reach kMinTextContrast here; on a tie `light` stays.
    return My::ColorTheme::ContrastRatio(kInk, fill) > onLight ? kInk : light;
}

}  // namespace rowfall::ui_palette
