#pragma once
// My::ColorTheme: the single source of brick colours (one live instance, kept across scenes).
//
//   colors                  the palette: 19 named groups of shade codes ("#rrggbb")
//   materialColorGroup      the brick colours: shade 400 of every group but the two greys (17)
//   GetRandomDifferentColor a bag draw: every brick colour once before any repeats
//   GetDoupleUpColor        the partner colour of a doubled brick: five groups further on
//   CounterColorOn          the colour of a brick's number, readable on that brick
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/brick_look.h"
#include "content/palette.h"
#include "foundation/singleton.h"
#include "platform/core/math.h"

namespace rowfall {

namespace My {

class ColorTheme : public Singleton<ColorTheme> {
  public:
    using Group = std::pair<std::string, std::vector<std::string>>;

    /// Fills the palette and picks the brick colours, so the bag is full from the start.
    ColorTheme();

    /// Makes sure the single instance exists (asking for it creates it).
    static void Init();

    /// "#rrggbb" (hex digits of either case) to an opaque colour. Anything else is logged and gives
    /// opaque black; only the fixed palette is ever parsed.
    [[nodiscard]] static rf::Color getColor(std::string_view code);

    /// The brick colours themselves, not a copy.
    [[nodiscard]] const std::vector<rf::Color>& GetMaterialColorGroup() const { return materialColorGroup; }
    /// Any brick colour; repeats are possible.
    [[nodiscard]] rf::Color GetRandomColor() const;
    /// The next colour from the bag; the bag refills in its current order once it is empty.
    [[nodiscard]] rf::Color GetRandomDifferentColor();
    /// The brick colour five places after `c` in group order, wrapping; for a colour that is not a
    /// brick colour, the one five places after the first ("blue").
    [[nodiscard]] rf::Color GetDoupleUpColor(rf::Color c) const;

    /// The colour of the number on a brick of colour `brick`: the screens' ink rule with pure white
    /// as the light ink (white where it stands out by 4.5:1, else the dark ink kCounterDark).
    [[nodiscard]] static rf::Color CounterColorOn(rf::Color brick);
    /// The contrast ratio of two opaque colours: (L1 + 0.05) / (L2 + 0.05) of their relative
    /// luminances (sRGB), the lighter one on top; from 1 (the same) to 21 (black and white).
    [[nodiscard]] static float ContrastRatio(rf::Color a, rf::Color b);
    static constexpr float kMinCounterContrast = ui_palette::kMinTextContrast;
    static constexpr rf::Color kCounterLight{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr rf::Color kCounterDark = ui_palette::kInk;

    static constexpr int kDoubleUpStep = 5;

    /// How bricks show (the player's palette and contrast settings); the colours above stay the
    /// bricks' own.
    BrickLook look;

    std::vector<Group> colors;                   // in group order
    std::vector<rf::Color> materialColorGroup;   // fixed once built
    std::vector<rf::Color> differentColorGroup;  // the bag; the first DifferentColorLength are still in it
    int DifferentColorLength = 0;
};

}  // namespace My

}  // namespace rowfall
