#pragma once
// How a brick shows: the colour it is drawn in, the ink of its number and whether it wears a light
// edge. The game keeps each brick's own colour (drawn from the colour theme) whatever the look; the
// look only turns it into what the player sees:
//
//   standard palette      the brick's own colour (a row's colour; it says nothing about strength)
//   colour-blind palette  a colour per counter range, neighbouring ranges alternating dark and
//                         light so they stay apart under every kind of colour blindness
//   high contrast         the same colours with a near-white edge, numbers in pure white or black
//
// The colour-blind colours are a plain table (kColourBlindRanges) any drawing code can read.
#include <array>

#include "platform/core/math.h"

namespace rowfall {

/// One counter range of the colour-blind palette: counters from `from` up to the next range's.
struct CounterRange {
    int from;
    rf::Color colour;
};

inline constexpr std::array<CounterRange, 6> kColourBlindRanges{{
    {1, rf::Color::hex(0xF0E442)},    // yellow, light
    {5, rf::Color::hex(0x0072B2)},    // blue, dark
    {10, rf::Color::hex(0xE69F00)},   // orange, light
    {20, rf::Color::hex(0x5D3A9B)},   // violet, dark
    {50, rf::Color::hex(0x56B4E9)},   // sky blue, light
    {100, rf::Color::hex(0x8F2D56)},  // wine, dark
}};

/// The edge of a high-contrast brick.
inline constexpr rf::Color kHighContrastEdge = rf::Color::hex(0xF4F5FF);
/// How far the edge reaches beyond the brick, world units (the bricks' gaps are 0.1).
inline constexpr float kHighContrastEdgeWidth = 0.08f;

struct BrickLook {
    bool colourBlind = false;
    bool highContrast = false;

    /// The range index of a counter in the colour-blind palette (counters below 1 count as 1).
    [[nodiscard]] static int rangeOf(int counter);
    /// What a brick of colour `own` with `counter` hits left is drawn in.
    [[nodiscard]] rf::Color fill(rf::Color own, int counter) const;
    /// The ink of the number on a brick drawn in `fill`: white or a dark ink, whichever reads (at
    /// 4.5:1 or more); in high contrast pure white or pure black, whichever stands out more.
    [[nodiscard]] rf::Color ink(rf::Color fill) const;

    bool operator==(const BrickLook&) const = default;
};

}  // namespace rowfall
