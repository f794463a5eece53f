/*
 * Turns a brick's own colour and counter into its drawn colour, and that drawn colour into the
 * colour of its number.
 */
#include "content/brick_look.h"

#include "content/color_theme.h"

namespace rowfall {

int BrickLook::rangeOf(int counter) {
    int range = 0;
    // Later matches overwrite earlier ones, so the table must stay ascending by `from`: 12 passes
    // 1, 5 and 10 and gives index 2.
    for (int i = 0; i < int(kColourBlindRanges.size()); ++i)
        if (counter >= kColourBlindRanges[std::size_t(i)].from) range = i;
    return range;
}

rf::Color BrickLook::fill(rf::Color own, int counter) const {
    return colourBlind ? kColourBlindRanges[std::size_t(rangeOf(counter))].colour : own;
}

rf::Color BrickLook::ink(rf::Color fill) const {
    if (!highContrast) return My::ColorTheme::CounterColorOn(fill);
    constexpr rf::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    constexpr rf::Color black{0.0f, 0.0f, 0.0f, 1.0f};
    return My::ColorTheme::ContrastRatio(white, fill) >= My::ColorTheme::ContrastRatio(black, fill) ? white : black;
}

}  // namespace rowfall
